// The editor's document checks on any working copy: check_header never
// crashes and never changes an existing header; check_body agrees with its
// in-memory form; the page count update writes four digits and leaves the
// body as it was, with a position scan that agrees with a byte-by-byte one.
#include "fuzz/kit_fuzz_support.h"

#include <cstring>
#include <string>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = kit_fuzz::file_of(data, size);
  HeaderCheck hc;
  int rc = check_header(f, 32, 18, &hc);
  std::string after = kit_fuzz::contents_of(f);
  if (size > 0 && after != std::string(reinterpret_cast<const char*>(data), size)) abort();
  if (size == 0 && (rc != DOC_OK || after.size() != DOC_HEADER_SIZE)) abort();
  if (rc == DOC_OK && (hc.cells_per_line > DOC_FIELD_MAX || hc.lines_per_page > DOC_FIELD_MAX)) abort();

  BodyCheck bc, bm;
  int body_rc = check_body(f, &bc);
  size_t body_n = size > DOC_HEADER_SIZE ? size - DOC_HEADER_SIZE : 0;
  int mem_rc = check_body_bytes(data + (size - body_n), body_n, &bm);
  if (body_rc != mem_rc || bc.refused_byte != bm.refused_byte || bc.refused_offset != bm.refused_offset) abort();

  if (size >= DOC_HEADER_SIZE) {
    int lpp = data[0] % 20;
    fseek(f, static_cast<long>(size) / 2, SEEK_SET);
    PageCountUpdate u;
    if (update_page_count(f, lpp, &u) != DOC_OK) abort();
    std::string now = kit_fuzz::contents_of(f);
    char digits[8];
    snprintf(digits, sizeof digits, "%04d", u.page_count);
    if (now.compare(DOC_PAGE_COUNT_OFFSET, 4, digits) != 0) abort();
    if (now.compare(DOC_HEADER_SIZE, std::string::npos, after, DOC_HEADER_SIZE, std::string::npos) != 0) abort();
    long upto = u.offset < DOC_HEADER_SIZE ? static_cast<long>(size) : u.offset;
    BodyPosition want = kit_fuzz::byte_scan(data + DOC_HEADER_SIZE, static_cast<size_t>(upto - DOC_HEADER_SIZE), lpp);
    if (want.page != u.position.page || want.line != u.position.line || want.column_bytes != u.position.column_bytes) abort();
  }
  fclose(f);
  return 0;
}
