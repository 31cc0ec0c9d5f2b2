// Shift-JIS (code page 932) text to UTF-8, checked: where a byte sequence
// is no character of the code page, the conversion stops and says where.
// For programs that read Shift-JIS text files (zoditext --sjis).
// State: none. Calls iconv only.
#pragma once

#include <cstddef>
#include <string>

#include "common/result_codes.h"

// Result codes: SJIS_DECODE_* in the one list (common/result_codes.h).

// Converts n bytes into *out (replacing what it held).
[[nodiscard]] int sjis_decode(const char* bytes, size_t n, std::string* out, size_t* bad_offset);
