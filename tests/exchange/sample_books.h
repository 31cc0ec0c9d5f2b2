// Books for the exchange tests: documents with the page count the editor
// writes, and lines of cells that run through all 64 patterns.
#pragma once

#include "common/document_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace exchange_test {

inline const char* const BRAILLE_ASCII = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

// A document of the body with the page count the editor's own update
// writes, so that a document written from it must match byte for byte.
inline std::string document(const std::string& body, int cells = 32, int lines = 18) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0001%02d%02d\r\n", cells, lines);
  std::string doc = std::string(54, ' ') + digits + body;
  FILE* f = std::tmpfile();
  std::fwrite(doc.data(), 1, doc.size(), f);
  PageCountUpdate u;
  EXPECT_EQ(update_page_count(f, lines, &u), DOC_OK);
  std::rewind(f);
  std::string out(doc.size(), '\0');
  EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  std::fclose(f);
  return out;
}

// n cells of a line, all 64 patterns in turn; with eight, dots 7 and 8 too.
inline std::string line(int n, int seed, bool eight = false) {
  std::string s;
  for (int i = 0; i < n; i++) {
    s += BRAILLE_ASCII[(seed * 7 + i * 5) % 64];
    s += eight ? " !01"[(seed + i) % 4] : ' ';
  }
  return s;
}

inline std::string lines(int count, int seed, const char* end = "\r\n", bool eight = false) {
  std::string s;
  for (int i = 0; i < count; i++) s += line(1 + (seed + i) % 32, seed + i, eight) + end;
  return s;
}

}  // namespace exchange_test
