// A ".bse" document as zodiemb reads it: the header, the skip and one copy
// with the "X" marks. The first three bytes choose the pages and the marks;
// the rest is the document. What is sent must be what a plain model of the
// rules gives: the lines as they stand (a 0x1A ends its line and is dropped,
// at the start of a line it ends the body), however long, page by page.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "embosser/emboss_document.h"
#include "embosser/emboss_run.h"

namespace {

std::string sent;

void put(void*, uint8_t byte) { sent += static_cast<char>(byte); }
void pause(void*) {}
void page_begins(void*, int, int) {}

// The copy as the rules describe it, from body offset at and page page.
std::string model(const uint8_t* body, long size, long at, int page, const EmbossRun& run) {
  const std::string page_end = "\r\n\f";
  std::string out = run.first_mark ? page_end : "";
  int line_no = 0;
  for (;;) {
    std::string line;
    bool ended = false;
    bool ff = false;
    for (;;) {
      if (at >= size) {
        ended = line.empty();
        break;
      }
      uint8_t c = body[at++];
      if (c == 0x1a) {
        ended = line.empty();
        break;
      }
      line += static_cast<char>(c);
      if (c == '\n') break;
      if (c == '\f') {
        ff = true;
        break;
      }
    }
    if (ended) return line_no > 0 ? out + page_end : out;
    out += line;
    if (++line_no >= run.lines_per_page || ff) {
      line_no = 0;
      if (++page > run.last_page) return run.last_mark ? out + page_end : out;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t* document = data + 3;
  long length = static_cast<long>(size - 3);
  EmbossMemory memory;
  EmbossSource source = emboss_memory_source(&memory, document, length, data[2] >> 4);
  EmbossHeader header;
  if (emboss_read_header(&source, EMB_KIND_BSE, &header) != EMB_HEADER_OK) return 0;
  EmbossRun run;
  emboss_run_reset(&run);
  run.kind = EMB_KIND_BSE;
  run.format_code = header.format_code;
  run.lines_per_page = header.lines_per_page;
  run.first_page = data[0] % 8;
  run.last_page = run.first_page + data[1] % 8;
  run.copies = 1;
  run.first_mark = (data[2] & 1) != 0;
  run.last_mark = (data[2] & 2) != 0;
  sent.clear();
  EmbossSink sink{nullptr, put, pause, page_begins};
  emboss_skip(&run, &source);
  long start = emboss_tell(&source);
  int start_page = run.page_no;
  emboss_copies(&run, &source, &sink);
  if (sent != model(document, length, start, start_page, run)) std::abort();
  return 0;
}
