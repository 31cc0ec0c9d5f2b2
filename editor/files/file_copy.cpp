// Whole-file copies and comparisons (see file_copy.h).
#include "editor/files/file_copy.h"

#include <cstring>

#include "platform/file.h"

namespace {

constexpr int COPY_BLOCK = 65536;
constexpr unsigned char END_MARK = 0x1A;

}  // namespace

int copy_file(FILE* s, FILE* d) {
  static unsigned char buf[COPY_BLOCK];
  std::fflush(s);
  std::rewind(s);
  std::rewind(d);
  if (file_truncate(d, 0) != FILE_OK) return FILE_COPY_FAILED;
  std::rewind(d);
  int rc = FILE_COPY_OK;
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, s);
    // A zero count means end of file or a read error, and ferror tells them apart.
    if (n == 0) {
      if (std::ferror(s)) rc = FILE_COPY_FAILED;
      break;
    }
    void* mark = std::memchr(buf, END_MARK, n);
    // A mark at index 10 keeps 10 bytes; one at index 0 keeps none, so the write is skipped.
    size_t keep = mark ? static_cast<size_t>(static_cast<unsigned char*>(mark) - buf) : n;
    if (keep > 0 && std::fwrite(buf, 1, keep, d) != keep) {
      rc = FILE_COPY_FAILED;
      break;
    }
    if (mark) break;
  }
  // Bytes still buffered may fail to be written only here, so a full disk can surface after the
  // loop.
  if (std::fflush(d) != 0) rc = FILE_COPY_FAILED;
  return rc;
}

