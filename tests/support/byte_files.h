// Small helpers for the unit tests: a temporary stdio file holding given
// bytes, and the bytes of a file read back. Header only: a unit test needs
// no library for them.
#pragma once

#include <cstdio>
#include <string>

namespace zodi_test {

// A temporary file (removed when closed) holding bytes, positioned at 0.
inline FILE* file_with(const std::string& bytes) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Every byte of f, leaving it at its end.
inline std::string bytes_of(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  for (int c = std::getc(f); c != EOF; c = std::getc(f)) out.push_back(static_cast<char>(c));
  return out;
}

// Every byte of f, leaving it where it was.
inline std::string bytes_in_place(FILE* f) {
  std::fflush(f);
  long here = std::ftell(f);
  std::string out = bytes_of(f);
  std::fseek(f, here, SEEK_SET);
  return out;
}

}  // namespace zodi_test
