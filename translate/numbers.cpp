// Numbers (see numbers.h).
#include "translate/numbers.h"

#include <vector>

#include "translate/utf8_text.h"

namespace {

// Value of a numeral digit, or -1.
int digit_value(char32_t cp) {
  cp = narrow(cp);
  if (cp >= '0' && cp <= '9') return static_cast<int>(cp - '0');
  static const std::u32string KANJI = U"〇一二三四五六七八九";
  size_t k = KANJI.find(cp);
  if (k != std::u32string::npos) return static_cast<int>(k);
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

const char* unit_kana(char32_t cp) {
  switch (cp) {
    case U'万': return "マン";
    case U'億': return "オク";
    case U'兆': return "チョー";
    default: return nullptr;
  }
}

bool separator(char32_t cp) {
  cp = narrow(cp);
  return cp == ',' || cp == '.';
}

// One group (the part before 万, 億 or 兆, or the last part) as digit text:
// "1,000", "3.14", "23".
bool group_digits(const std::vector<char32_t>& g, std::string* out) {
  bool has_multiplier = false;
  for (char32_t c : g)
    if (multiplier(c)) has_multiplier = true;
  if (!has_multiplier) {
    for (size_t i = 0; i < g.size(); ++i) {
      int d = digit_value(g[i]);
      if (d >= 0) {
        *out += static_cast<char>('0' + d);
      } else if (separator(g[i]) && i > 0 && i + 1 < g.size() && digit_value(g[i + 1]) >= 0) {
        *out += static_cast<char>(narrow(g[i]));
      } else {
        return false;
      }
    }
    return !out->empty();
  }
  // 二千二十三: each multiplier takes the digits before it (one when none).
  long total = 0, pending = -1;
  for (char32_t c : g) {
    int d = digit_value(c);
    if (d >= 0) {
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

}  // namespace

std::string number_digits(const std::string& text) {
  std::vector<char32_t> cps = code_points(text);
  std::vector<char32_t> group;
  for (char32_t c : cps) {
    if (unit_kana(c)) group.clear();
    else group.push_back(c);
  }
  std::string digits;
  if (group.empty() || !group_digits(group, &digits)) return std::string();
  std::string plain;
  for (char c : digits)
    if (c >= '0' && c <= '9') plain += c;
  return plain;
}

bool is_number_text(const std::string& text) {
  BrailleLine scratch;
  return number_cells(text, &scratch);
}

bool number_cells(const std::string& text, BrailleLine* out) {
  std::vector<char32_t> cps = code_points(text);
  if (cps.empty()) return false;
  BrailleLine cells;
  std::vector<char32_t> group;
  for (size_t i = 0; i <= cps.size(); ++i) {
    const char* unit = i < cps.size() ? unit_kana(cps[i]) : nullptr;
    if (i < cps.size() && !unit) {
      group.push_back(cps[i]);
      continue;
    }
    // A unit needs digits before it; the end needs them unless a unit
    // closed the number (一万).
    if (group.empty() && (unit || cells.empty())) return false;
    if (!group.empty()) {
      std::string digits;
      if (!group_digits(group, &digits)) return false;
      digit_text_cells(digits, &cells);
      group.clear();
    }
    if (unit) {
      BrailleLine kana;
      if (!katakana_cells(unit, &kana)) return false;
      if (reads_as_digit(kana[0])) cells.push_back(CONNECTOR);  // 1オク
      cells.insert(cells.end(), kana.begin(), kana.end());
    }
  }
  out->insert(out->end(), cells.begin(), cells.end());
  return true;
}
