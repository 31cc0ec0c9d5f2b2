// UTF-8 helpers (see utf8_text.h).
#include "translate/utf8_text.h"

namespace {

// Length of a sequence by its first byte, 0 for a byte that cannot start one: a continuation byte,
// C0 and C1 (overlong forms only), and F5 upwards (beyond U+10FFFF).
size_t sequence_length(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

char32_t decode_code_point(std::string_view s, size_t* i) {
  auto b = static_cast<unsigned char>(s[*i]);
  size_t n = sequence_length(b);
  // A sequence cut off by the end of s is malformed too; moving on by one byte keeps callers'
  // loops finite. The caller makes sure that *i is inside s.
  if (n == 0 || *i + n > s.size()) {
    ++*i;
    return 0xFFFD;
  }
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < n; ++k) {
    auto c = static_cast<unsigned char>(s[*i + k]);
    if ((c & 0xC0) != 0x80) {
      // Only the first byte is given up, so a good character after it survives: E3 41 gives
      // U+FFFD, then 'A'.
      ++*i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  *i += n;
  return cp;
}

// Six bits go into each continuation byte, the rest into the first: U+3042 becomes E3 81 82. The
// value is not checked, so a surrogate would be written as three bytes.
void append_utf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(next_code_point(s, &i));
  return out;
}

void append_code_points(std::string_view s, std::u32string* out) {
  for (size_t i = 0; i < s.size();) out->push_back(next_code_point(s, &i));
}

bool utf8_valid(std::string_view s, size_t* bad_at) {
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = sequence_length(b);
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    // The bit patterns alone let some bad sequences through; the second byte is enough to tell
    // them.
    if (ok && n >= 3) {
      auto c = static_cast<unsigned char>(s[i + 1]);
      if (b == 0xE0 && c < 0xA0) ok = false;  // overlong
      if (b == 0xED && c >= 0xA0) ok = false;  // surrogate
      if (b == 0xF0 && c < 0x90) ok = false;   // overlong
      if (b == 0xF4 && c >= 0x90) ok = false;  // beyond U+10FFFF
    }
    if (!ok) {
      *bad_at = i;
      // The offset is that of the sequence's first byte, even when a later byte is the wrong one.
      return false;
    }
    i += n;
  }
  return true;
}

char32_t narrow(char32_t cp) {
  // The two ranges run in step: U+FF21 less 0xFEE0 is 0x41, 'A'.
  if (cp >= 0xFF01 && cp <= 0xFF5E) return cp - 0xFEE0;
  if (cp == 0x3000) return ' ';
  return cp;
}

namespace {

// Paired by index with VOICED_KANA, as the two semi-voiced tables are with each other: a kana
// added to one needs its partner at the same place in the other.
constexpr std::u32string_view PLAIN_KANA =
    U"かきくけこさしすせそたちつてとはひふへほうカキクケコサシスセソタチツテトハヒフヘホウ";
constexpr std::u32string_view VOICED_KANA =
    U"がぎぐげござじずぜぞだぢづでどばびぶべぼゔガギグゲゴザジズゼゾダヂヅデドバビブベボヴ";
constexpr std::u32string_view SEMI_VOICED_KANA = U"ぱぴぷぺぽパピプペポ";
constexpr std::u32string_view SEMI_VOICED_PLAIN = U"はひふへほハヒフヘホ";

}  // namespace

char32_t voiced_kana(char32_t k) {
  size_t i = PLAIN_KANA.find(k);
  return i == std::u32string_view::npos ? 0 : VOICED_KANA[i];
}

char32_t semi_voiced_kana(char32_t k) {
  size_t i = SEMI_VOICED_PLAIN.find(k);
  return i == std::u32string_view::npos ? 0 : SEMI_VOICED_KANA[i];
}

// No kana is in both tables, so the order of the searches does not matter; ば and ぱ both give は.
char32_t unvoiced_kana(char32_t k) {
  size_t i = VOICED_KANA.find(k);
  if (i != std::u32string_view::npos) return PLAIN_KANA[i];
  i = SEMI_VOICED_KANA.find(k);
  return i == std::u32string_view::npos ? 0 : SEMI_VOICED_PLAIN[i];
}

bool is_hiragana(char32_t cp) { return cp >= 0x3041 && cp <= 0x309F; }
// U+30FB, the middle dot, lies inside the block but is punctuation, hence the gap between the
// range and the single marks.
bool is_katakana(char32_t cp) { return (cp >= 0x30A1 && cp <= 0x30FA) || cp == 0x30FC || cp == 0x30FD || cp == 0x30FE; }
bool is_kanji(char32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF) || cp == 0x3005 || cp == 0x3006;
}
bool is_ascii_letter(char32_t cp) { return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'); }
bool is_ascii_digit(char32_t cp) { return cp >= '0' && cp <= '9'; }
