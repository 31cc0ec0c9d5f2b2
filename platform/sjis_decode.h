// Shift-JIS (code page 932) text to UTF-8, checked: where a byte sequence
// is no character of the code page, the conversion stops and says where.
// For programs that read Shift-JIS text files (zoditext --sjis).
// State: none. Calls iconv only.
#pragma once

#include <cstddef>
#include <string>

constexpr int SJIS_DECODE_OK = 0;
constexpr int SJIS_DECODE_INVALID = 1;      // *bad_offset: the first byte that is no character
constexpr int SJIS_DECODE_UNAVAILABLE = -1;  // the system has no CP932 converter

// Converts n bytes into *out (replacing what it held).
[[nodiscard]] int sjis_decode(const char* bytes, size_t n, std::string* out, size_t* bad_offset);
