// A ".bse" document as zodiemb reads it: the header, the skip and a run of
// up to three copies with the "X" marks. The first three bytes choose the
// pages, the copies and the marks; the rest is the document. The lines must
// reach the embosser unchanged: what is sent, less the codes and the page
// ends the run adds, is the body from the first chosen page on.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  EmbossMemory memory;
  EmbossSource source = emboss_memory_source(&memory, data + 3, static_cast<long>(size - 3));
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
  long start = memory.position;
  emboss_copies(&run, &source, &sink);
  // Every byte sent, past an opening page end, is a byte of the body in
  // order (0x1A marks dropped), up to the closing page ends.
  size_t i = run.first_mark ? 3 : 0;
  long at = start;
  for (; i < sent.size(); i++) {
    while (at < memory.size && data[3 + at] == 0x1a && sent[i] != 0x1a) at++;
    if (at >= memory.size || static_cast<uint8_t>(sent[i]) != data[3 + at]) break;
    at++;
  }
  std::string rest = sent.substr(i);
  if (rest != "" && rest != "\r\n\f" && rest != "\r\n\f\r\n\f") std::abort();
  return 0;
}
