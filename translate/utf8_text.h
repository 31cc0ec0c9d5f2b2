// UTF-8 helpers of zoditext: code points out of a text and back, the
// check that a text is well-formed (with the place of the first fault), and
// the character classes the rules ask about (voicing of kana included).
//
// Owns no state. Calls the standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The code point at s[i], advancing i past it; U+FFFD for a malformed byte.
char32_t decode_code_point(std::string_view s, size_t* i);
// The same, inline for ASCII and the three-byte characters of Japanese text.
inline char32_t next_code_point(std::string_view s, size_t* i) {
  auto b = static_cast<unsigned char>(s[*i]);
  if (b < 0x80) {
    ++*i;
    return b;
  }
  if (b >= 0xE1 && b <= 0xEC && *i + 2 < s.size()) {
    auto c1 = static_cast<unsigned char>(s[*i + 1]), c2 = static_cast<unsigned char>(s[*i + 2]);
    if ((c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80) {
      *i += 3;
      return (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(c1 & 0x3F) << 6) | (c2 & 0x3F);
    }
  }
  return decode_code_point(s, i);
}
void append_utf8(char32_t cp, std::string* out);
std::vector<char32_t> code_points(std::string_view s);
// Appends the code points of s to out (no allocation once out has room).
void append_code_points(std::string_view s, std::u32string* out);

// True when s is well-formed UTF-8 (no overlong forms, no surrogates);
// otherwise *bad_at is the offset of the first byte that is not.
bool utf8_valid(std::string_view s, size_t* bad_at);

// Full-width ASCII (U+FF01-FF5E) and the ideographic space as their ASCII
// counterparts; other code points as they are.
char32_t narrow(char32_t cp);

// The voiced kana of a plain one (か が, ウ ヴ), hiragana or katakana, and
// the plain kana of a voiced or semi-voiced one (が か, パ ハ); 0 when none.
char32_t voiced_kana(char32_t k);
char32_t unvoiced_kana(char32_t k);
// The semi-voiced kana of は ひ ふ へ ほ (ぱ), hiragana or katakana, or 0.
char32_t semi_voiced_kana(char32_t k);

bool is_hiragana(char32_t cp);
bool is_katakana(char32_t cp);  // ー included
bool is_kanji(char32_t cp);     // 々 and 〆 included
bool is_ascii_letter(char32_t cp);  // after narrow()
bool is_ascii_digit(char32_t cp);
