// A BRF as zodiemb embosses it: the survey, the page count and the copies.
// The first byte chooses the block size the body comes in; the rest, each
// byte folded onto braille ASCII, CR LF, LF, FF and the end mark, is the
// body. The page format and count must be those of zodiconv's own reading
// of the BRF; every page of the count must be sent, one page at a time or
// all at once giving the body as it stands (up to its end mark), with a
// page end closing a last page the body ends inside. The raw bytes must be
// surveyed without harm, and a refusal must name a byte of no BRF.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "embosser/emboss_document.h"
#include "embosser/emboss_run.h"
#include "exchange/book_reader.h"
#include "exchange/zdi_format.h"

namespace {

struct Sent {
  std::string bytes;
  int pages = 0;
};

void put(void* c, uint8_t byte) { static_cast<Sent*>(c)->bytes += static_cast<char>(byte); }
void pause(void*) {}
void page_begins(void* c, int, int) { static_cast<Sent*>(c)->pages++; }

EmbossSource source_of(EmbossMemory* memory, const std::string& body, long chunk) {
  return emboss_memory_source(memory, reinterpret_cast<const uint8_t*>(body.data()), static_cast<long>(body.size()),
                              chunk);
}

Sent run_pages(const std::string& body, long chunk, const EmbossHeader& header, int first, int last) {
  EmbossMemory memory;
  EmbossSource source = source_of(&memory, body, chunk);
  EmbossRun run;
  emboss_run_reset(&run);
  run.kind = EMB_KIND_BRF;
  run.format_code = header.format_code;
  run.lines_per_page = header.lines_per_page;
  run.first_page = first;
  run.last_page = last;
  run.copies = 1;
  Sent sent;
  EmbossSink sink{&sent, put, pause, page_begins};
  emboss_skip(&run, &source);
  emboss_copies(&run, &source, &sink);
  return sent;
}

int survey(const std::string& body, long chunk, EmbossBrfSurvey* s, EmbossHeader* header) {
  EmbossMemory memory;
  EmbossSource source = source_of(&memory, body, chunk);
  int result = emboss_survey_brf(&source, s, header);
  if (result != EMB_HEADER_OK) return result;
  if (source.seek(&source, 0) != 0) std::abort();
  EmbossRun run;
  emboss_run_reset(&run);
  run.kind = EMB_KIND_BRF;
  run.lines_per_page = header->lines_per_page;
  header->page_count = emboss_count_pages(&run, &source);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  long chunk = data[0] % 8;
  std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);

  EmbossBrfSurvey s;
  EmbossHeader header;
  if (survey(raw, chunk, &s, &header) != EMB_HEADER_OK) {
    uint8_t bad = static_cast<uint8_t>(s.bad_byte);
    bool brf = (bad >= 0x20 && bad <= 0x7e) || bad == '\r' || bad == '\n' || bad == '\f' || bad == 0x1a;
    if (s.bad_line < 1 || s.bad_column < 1 || brf) std::abort();
  }

  // A CR only before an LF: zodiconv takes a lone CR as a line end, the
  // embosser as a return to the line's start.
  static const char* const folded[] = {"\r\n", "\n", "\f", "\x1a", " ", "A", ",", "=", "(", "#", "a"};
  std::string body;
  for (char c : raw) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b <= 0x7e && b % 4 != 0) body += static_cast<char>(b);
    else body += folded[b % (sizeof folded / sizeof folded[0])];
  }
  if (survey(body, chunk, &s, &header) != EMB_HEADER_OK) std::abort();
  Book converted;
  ExchangeNotes notes;
  ReadOptions brf{FORMAT_BRF, PAGE_FORMAT_FROM_BOOK, false, nullptr};
  if (read_book_bytes(&brf, reinterpret_cast<const uint8_t*>(body.data()), body.size(), 0, &converted, &notes) !=
      EXCHANGE_OK) {
    std::abort();
  }
  if (header.format_code != 100 * converted.cells_per_line + converted.lines_per_page) std::abort();
  // A document has a page even when empty; zodiemb refuses a BRF of none.
  if (header.page_count > 0 && header.page_count != book_page_count(&converted)) std::abort();
  std::string book = body.substr(0, body.find('\x1a'));
  if (header.page_count == 0) {
    if (!book.empty()) std::abort();
    return 0;
  }
  Sent all = run_pages(body, chunk, header, 0, header.page_count - 1);
  if (all.pages != header.page_count) std::abort();
  if (all.bytes != book && all.bytes != book + "\r\n\f") std::abort();
  std::string each;
  for (int p = 0; p < header.page_count && p < 64; p++) each += run_pages(body, chunk, header, p, p).bytes;
  if (header.page_count <= 64 && each != all.bytes) std::abort();
  return 0;
}
