// Feeds any bytes, as a document body (or a source to insert from), to the
// page-range copy, the page walk, the page numbering, the blank-cell
// removal and the report scan, and checks what each promises: a checked
// copy writes only body bytes with every page break as FF and a space; the
// removal drops exactly two spaces per blank cell counted; nothing hangs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/files/page_transforms.h"

namespace {

FILE* file_of(const uint8_t* data, size_t size) {
  FILE* f = std::tmpfile();
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::rewind(f);
  return f;
}

std::string bytes_of(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  for (int c = std::getc(f); c != EOF; c = std::getc(f)) out.push_back(static_cast<char>(c));
  std::fclose(f);
  return out;
}

bool body_byte(unsigned char c) { return (c >= 0x20 && c <= 0x5F) || c == 0x0D || c == 0x0A || c == 0x0C; }

void skip_report(int32_t, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t lines_per_page = data[0] % 100;
  const int32_t first = data[1] % 8;
  const int32_t last = static_cast<int8_t>(data[2]) % 8;  // negative: to the end
  const int index_width = data[3];
  const uint8_t* body = data + 4;
  const size_t n = size - 4;

  FILE* in = file_of(body, n);
  FILE* out = std::tmpfile();
  PageCopy copy;
  int rc = copy_pages(in, out, lines_per_page, first, last, 1, &copy);
  std::fclose(in);
  std::string copied = bytes_of(out);
  if (rc == PAGES_DONE) {
    if (copied.size() != static_cast<size_t>(copy.bytes)) std::abort();
    if (copy.pages < 1 || copy.pages > PAGE_COUNT_MAX) std::abort();
    for (size_t i = 0; i < copied.size(); ++i) {
      if (!body_byte(static_cast<unsigned char>(copied[i]))) std::abort();
      if (copied[i] == 0x0C && (i + 1 >= copied.size() || copied[i + 1] != ' ')) std::abort();
      if (copied[i] == 0x0C) ++i;
    }
  }

  in = file_of(body, n);
  find_page_start(in, lines_per_page, first);
  if (std::ftell(in) > static_cast<long>(n)) std::abort();
  std::fclose(in);

  in = file_of(body, n);
  out = std::tmpfile();
  int32_t removed = remove_line_end_blanks(in, out);
  std::fclose(in);
  if (bytes_of(out).size() + 2 * static_cast<size_t>(removed) != n) std::abort();

  in = file_of(body, n);
  out = std::tmpfile();
  int32_t pages = 0;
  number_page_lines(in, out, lines_per_page, index_width, first, data[1] & 1, &pages);
  std::fclose(in);
  bytes_of(out);

  in = file_of(body, n);
  find_over_long_lines(in, data[1] % 100, lines_per_page, skip_report, nullptr);
  std::fclose(in);
  return 0;
}
