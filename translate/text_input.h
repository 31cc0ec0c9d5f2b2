// The print text zoditext reads: a file or standard input, UTF-8 (a byte
// order mark is skipped) or Shift-JIS, split into lines (LF, with a CR
// before it dropped). A byte that is no character of the encoding is an
// error that names its line and column.
//
// Owns no state. Calls platform/file, platform/sjis_decode, utf8_text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

constexpr int INPUT_OK = 0;
constexpr int INPUT_UNREADABLE = -1;  // cannot be opened or read
constexpr int INPUT_INVALID = -2;     // a byte that is no character: line and column set

struct InputText {
  std::vector<std::string> lines;  // UTF-8
  long bad_line = 0;               // 1-based, for INPUT_INVALID
  long bad_column = 0;             // 1-based, in characters
};

// Reads path ("-" or nullptr: standard input).
[[nodiscard]] int read_input(const char* path, bool sjis, InputText* out);
// The same over bytes in memory.
[[nodiscard]] int decode_input(const std::string& bytes, bool sjis, InputText* out);
