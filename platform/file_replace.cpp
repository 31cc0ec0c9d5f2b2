// Safe replacement of a file (see file_replace.h).
#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

int file_resolve(const char* path, char* out, int cap) {
  char resolved[PATH_MAX];
  const char* use = realpath(path, resolved) ? resolved : path;
  size_t n = std::strlen(use);
  if (cap <= 0 || n >= static_cast<size_t>(cap)) return REPLACE_FAILED;
  std::memcpy(out, use, n + 1);
  return REPLACE_OK;
}

int file_commit(FILE* f) {
  if (std::fflush(f) != 0) return REPLACE_FAILED;
  int fd = fileno(f);
  if (fd < 0) return REPLACE_FAILED;
  return fsync(fd) == 0 ? REPLACE_OK : REPLACE_FAILED;
}

int file_copy_mode(const char* from, const char* to) {
  struct stat st;
  if (stat(from, &st) != 0) return errno == ENOENT ? REPLACE_OK : REPLACE_FAILED;
  return chmod(to, st.st_mode & 07777) == 0 ? REPLACE_OK : REPLACE_FAILED;
}

int file_rename(const char* from, const char* to) {
  return rename(from, to) == 0 ? REPLACE_OK : REPLACE_FAILED;
}

int file_same(const char* a, const char* b) {
  struct stat sa, sb;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
