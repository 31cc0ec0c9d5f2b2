// A ".zdi" document as zodiemb reads it: the header, the skip to the first
// page and a run of up to three copies. The first three bytes choose the
// first page, the last page and the copies; the rest is the document.
// Everything sent must be codes, page ends and whole point addresses the
// embosser understands (checked with the preview's model of it), inside
// the coordinate range.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "embosser/emboss_document.h"
#include "embosser/emboss_run.h"
#include "tools/embpreview/preview_stream.h"

namespace {

struct Check {
  PreviewStream model;
  long bytes;
};

void put(void* context, uint8_t byte) {
  auto* c = static_cast<Check*>(context);
  preview_feed(&c->model, &byte, 1);
  c->bytes++;
}
void pause(void*) {}
void page_begins(void*, int, int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  EmbossRun run;
  emboss_run_reset(&run);
  // The kit's layout: dot k of a six-dot pattern p, characters 0x20 + p.
  for (int p = 0; p < EMB_TABLE_ENTRIES; p++) {
    uint8_t byte = 0;
    static const uint8_t bits[6] = {0x40, 0x20, 0x10, 0x04, 0x02, 0x01};
    for (int k = 0; k < 6; k++) {
      if (p & (1 << k)) byte |= bits[k];
    }
    run.table.bytes[2 * p] = byte;
    run.table.bytes[2 * p + 1] = static_cast<uint8_t>(0x20 + p);
  }
  EmbossMemory memory;
  EmbossSource source = emboss_memory_source(&memory, data + 3, static_cast<long>(size - 3));
  EmbossHeader header;
  if (emboss_read_header(&source, EMB_KIND_ZDI, &header) != EMB_HEADER_OK) return 0;
  run.kind = EMB_KIND_ZDI;
  run.format_code = header.format_code;
  run.lines_per_page = header.lines_per_page;
  run.first_page = data[0] % 16;
  run.last_page = run.first_page + data[1] % 10;
  run.copies = data[2] % 4 - 1;
  static Check check;
  check.bytes = 0;
  preview_reset(&check.model);
  EmbossSink sink{&check, put, pause, page_begins};
  emboss_skip(&run, &source);
  emboss_opening(&run, &sink);
  emboss_copies(&run, &source, &sink);
  emboss_closing(&run, &sink);
  preview_finish(&check.model);
  if (check.model.stray_bytes != 0 || check.model.run_open || check.model.runs_closed != 1) std::abort();
  for (const PreviewSheet& sheet : check.model.sheets) {
    for (const PreviewDot& d : sheet.dots) {
      if (d.a < 0 || d.a > 471 || d.b < 0 || d.b > 14 * 54) std::abort();
    }
  }
  return 0;
}
