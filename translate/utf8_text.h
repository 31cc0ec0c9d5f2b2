// UTF-8 helpers of zoditext: code points out of a text and back, the
// check that a text is well-formed (with the place of the first fault), and
// the character classes the rules ask about.
//
// Owns no state. Calls the standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The code point at s[i], advancing i past it; U+FFFD for a malformed byte.
char32_t next_code_point(std::string_view s, size_t* i);
void append_utf8(char32_t cp, std::string* out);
std::vector<char32_t> code_points(std::string_view s);

// True when s is well-formed UTF-8 (no overlong forms, no surrogates);
// otherwise *bad_at is the offset of the first byte that is not.
bool utf8_valid(std::string_view s, size_t* bad_at);

// Full-width ASCII (U+FF01-FF5E) and the ideographic space as their ASCII
// counterparts; other code points as they are.
char32_t narrow(char32_t cp);

bool is_hiragana(char32_t cp);
bool is_katakana(char32_t cp);  // ー included
bool is_kanji(char32_t cp);     // 々 and 〆 included
bool is_ascii_letter(char32_t cp);  // after narrow()
bool is_ascii_digit(char32_t cp);
