// Numbers (see numbers.h).
#include "translate/numbers.h"

#include "translate/utf8_text.h"

namespace {

// Value of a numeral digit, or -1.
int digit_value(char32_t cp) {
  cp = narrow(cp);
  if (cp >= '0' && cp <= '9') return static_cast<int>(cp - '0');
  static constexpr std::u32string_view KANJI = U"〇一二三四五六七八九";
  size_t k = KANJI.find(cp);
  if (k != std::u32string_view::npos) return static_cast<int>(k);
  if (cp == U'零') return 0;
  return -1;
}

int multiplier(char32_t cp) {
  switch (cp) {
    case U'十': return 10;
    case U'百': return 100;
    case U'千': return 1000;
    default: return 0;
  }
}

std::u32string_view unit_kana(char32_t cp) {
  switch (cp) {
    case U'万': return U"マン";
    case U'億': return U"オク";
    case U'兆': return U"チョー";
    default: return {};
  }
}

bool separator(char32_t cp) {
  cp = narrow(cp);
  return cp == ',' || cp == '.';
}

// One group (the part before 万, 億 or 兆, or the last part) as digit text:
// "1,000", "3.14", "23".
bool group_digits(std::string_view g, std::string* out) {
  bool has_multiplier = false;
  for (size_t i = 0; i < g.size();)
    if (multiplier(next_code_point(g, &i))) has_multiplier = true;
  if (!has_multiplier) {
    for (size_t i = 0; i < g.size();) {
      bool first = i == 0;
      char32_t c = next_code_point(g, &i);
      int d = digit_value(c);
      if (d >= 0) {
        *out += static_cast<char>('0' + d);
        continue;
      }
      size_t j = i;
      if (separator(c) && !first && i < g.size() && digit_value(next_code_point(g, &j)) >= 0) {
        *out += static_cast<char>(narrow(c));
        continue;
      }
      return false;
    }
    return !out->empty();
  }
  // 二千二十三: each multiplier takes the digits before it (one when none).
  long total = 0, pending = -1;
  for (size_t i = 0; i < g.size();) {
    char32_t c = next_code_point(g, &i);
    int d = digit_value(c);
    if (d >= 0) {
      // A group of kanji numerals is short; a long run is no count.
      if (pending > 100000000L) return false;
      pending = (pending < 0 ? 0 : pending * 10) + d;
    } else if (int m = multiplier(c)) {
      total += (pending < 0 ? 1 : pending) * m;
      pending = -1;
    } else {
      return false;
    }
  }
  if (pending > 0) total += pending;
  *out = std::to_string(total);
  return true;
}

void digit_text_cells(const std::string& digits, BrailleLine* out) {
  out->push_back(NUMBER_SIGN);
  for (char c : digits) {
    if (c == ',') out->push_back(THOUSANDS_POINT);
    else if (c == '.') out->push_back(DECIMAL_POINT);
    else out->push_back(digit_cell(c - '0'));
  }
}

// The last group of a number: the text after its last unit.
std::string_view last_group(std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size();)
    if (!unit_kana(next_code_point(text, &i)).empty()) start = i;
  return text.substr(start);
}

}  // namespace

std::string number_digits(std::string_view text) {
  std::string_view group = last_group(text);
  std::string digits;
  if (group.empty() || !group_digits(group, &digits)) return std::string();
  std::string plain;
  for (char c : digits)
    if (c >= '0' && c <= '9') plain += c;
  return plain;
}

bool is_number_text(std::string_view text) {
  BrailleLine scratch;
  return number_cells(text, &scratch);
}

bool number_cells(std::string_view text, BrailleLine* out) {
  if (text.empty()) return false;
  size_t first_cell = out->size();
  size_t group_start = 0;
  std::string digits;
  for (size_t i = 0; i <= text.size();) {
    size_t at = i;
    std::u32string_view unit;
    if (i < text.size()) {
      unit = unit_kana(next_code_point(text, &i));
      if (unit.empty()) continue;
    } else {
      ++i;
    }
    // A unit needs digits before it; the end needs them unless a unit
    // closed the number (一万).
    std::string_view group = text.substr(group_start, at - group_start);
    bool nothing_yet = out->size() == first_cell;
    if (group.empty() && (!unit.empty() || nothing_yet)) {
      out->resize(first_cell);
      return false;
    }
    if (!group.empty()) {
      digits.clear();
      if (!group_digits(group, &digits)) {
        out->resize(first_cell);
        return false;
      }
      digit_text_cells(digits, out);
    }
    if (!unit.empty()) {
      size_t kana_at = out->size();
      kana_cells(unit, out);
      if (reads_as_digit((*out)[kana_at])) out->insert(out->begin() + static_cast<long>(kana_at), CONNECTOR);  // 1オク
    }
    group_start = i;
  }
  return true;
}
