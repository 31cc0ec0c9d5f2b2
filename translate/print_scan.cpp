// Spans of print with rules of their own (see print_scan.h).
#include "translate/print_scan.h"

#include "translate/utf8_text.h"

namespace {

struct Cursor {
  const std::string& s;
  size_t i;
  char32_t peek(size_t* next) const {
    size_t j = i;
    char32_t cp = narrow(next_code_point(s, &j));
    *next = j;
    return cp;
  }
};

bool address_char(char32_t c) {
  static constexpr std::u32string_view MARKS = U"._%+-@:/?#=&~";
  return is_ascii_letter(c) || is_ascii_digit(c) || (c != 0 && MARKS.find(c) != std::u32string_view::npos);
}

// Length in bytes of a number at i: digits, and "," or "." followed by a digit.
size_t number_at(const std::string& s, size_t i) {
  size_t j = i, end = i;
  while (j < s.size()) {
    size_t k = j;
    char32_t c = narrow(next_code_point(s, &k));
    if (is_ascii_digit(c)) {
      end = j = k;
      continue;
    }
    if ((c == ',' || c == '.') && end == j && j > i && k < s.size()) {
      size_t m = k;
      if (is_ascii_digit(narrow(next_code_point(s, &m)))) {
        j = k;
        continue;
      }
    }
    break;
  }
  return end - i;
}

// A Latin word: letters, digits, and ' - or . between letters (report.pdf).
size_t word_at(const std::string& s, size_t i) {
  size_t j = i, end = i;
  while (j < s.size()) {
    size_t k = j;
    char32_t c = narrow(next_code_point(s, &k));
    if (is_ascii_letter(c) || is_ascii_digit(c)) {
      end = j = k;
      continue;
    }
    if ((c == '\'' || c == '-' || c == '.') && end == j && k < s.size()) {
      size_t m = k;
      if (is_ascii_letter(narrow(next_code_point(s, &m)))) {
        j = k;
        continue;
      }
    }
    break;
  }
  return end - i;
}

// An address: a run of address characters holding "://", "@" or "www.".
size_t address_at(const std::string& s, size_t i) {
  size_t j = i;
  std::string run;
  while (j < s.size()) {
    size_t k = j;
    char32_t c = narrow(next_code_point(s, &k));
    if (!address_char(c)) break;
    run += static_cast<char>(c);
    j = k;
  }
  // A full stop or comma at the end belongs to the sentence.
  while (!run.empty() && (run.back() == '.' || run.back() == ',' || run.back() == ':' || run.back() == '?')) {
    run.pop_back();
    size_t back = j;
    do --back;
    while (back > i && (static_cast<unsigned char>(s[back]) & 0xC0) == 0x80);
    j = back;
  }
  bool url = run.find("://") != std::string::npos || run.rfind("www.", 0) == 0;
  size_t at = run.find('@');
  bool mail = at != std::string::npos && at > 0 && run.find('.', at) != std::string::npos;
  return url || mail ? j - i : 0;
}

}  // namespace

void spell_kana_marks(const std::string& line, std::string* out) {
  out->clear();
  // U+3099 U+309A (combining voiced marks), ゝ ゞ (U+309D, U+309E) and ヽ ヾ
  // (U+30FD, U+30FE) in UTF-8.
  bool any = false;
  for (size_t i = 0; i + 2 < line.size() && !any; ++i) {
    if (line[i] != '\xE3') continue;
    char b1 = line[i + 1], b2 = line[i + 2];
    any = (b1 == '\x82' && (b2 == '\x99' || b2 == '\x9A' || b2 == '\x9D' || b2 == '\x9E')) ||
          (b1 == '\x83' && (b2 == '\xBD' || b2 == '\xBE'));
  }
  if (!any) {
    *out = line;
    return;
  }
  char32_t prev = 0;
  size_t prev_at = 0;
  for (size_t i = 0; i < line.size();) {
    char32_t c = next_code_point(line, &i);
    char32_t joined = c == 0x3099 ? voiced_kana(prev) : c == 0x309A ? semi_voiced_kana(prev) : 0;
    if (joined) {
      // A kana and the combining mark after it are the voiced kana.
      out->resize(prev_at);
      c = joined;
    } else if ((c == U'ゝ' || c == U'ヽ' || c == U'ゞ' || c == U'ヾ') && prev != 0) {
      // ゝ repeats without the voicing of the kana before it, ゞ voiced.
      char32_t plain = unvoiced_kana(prev) ? unvoiced_kana(prev) : prev;
      c = (c == U'ゞ' || c == U'ヾ') ? (voiced_kana(plain) ? voiced_kana(plain) : plain) : plain;
    }
    prev_at = out->size();
    append_utf8(c, out);
    prev = c;
  }
}

void scan_print(const std::string& s, const WordList* user, const WordList* kit, std::vector<PrintSpan>* out) {
  std::vector<PrintSpan>& spans = *out;
  spans.clear();
  size_t i = 0;
  while (i < s.size()) {
    const WordEntry* e = user ? longest_match(*user, s, i) : nullptr;
    if (!e && kit) e = longest_match(*kit, s, i);
    if (e) {
      spans.push_back({i, i + e->print.size(), SpanKind::LISTED, e});
      i += e->print.size();
      continue;
    }
    size_t next = i;
    char32_t c = narrow(next_code_point(s, &next));
    if (is_ascii_letter(c) || is_ascii_digit(c)) {
      if (size_t n = address_at(s, i)) {
        spans.push_back({i, i + n, SpanKind::ADDRESS, nullptr});
        i += n;
        continue;
      }
    }
    if (is_ascii_digit(c)) {
      size_t n = number_at(s, i);
      spans.push_back({i, i + n, SpanKind::NUMBER, nullptr});
      i += n;
      continue;
    }
    if (is_ascii_letter(c)) {
      size_t n = word_at(s, i);
      // Words joined by single blanks make a phrase; its punctuation
      // (a comma between words, a full stop at its end) stays inside.
      size_t end = i + n;
      int words = 1;
      while (end < s.size()) {
        size_t k = end, after = end;
        char32_t p = narrow(next_code_point(s, &after));
        bool punct = p == ',' || p == '.' || p == '!' || p == '?' || p == ';' || p == ':';
        if (punct) k = after;
        size_t w = k;
        if (k < s.size() && next_code_point(s, &w) == ' ' && w < s.size()) {
          size_t x = w;
          if (is_ascii_letter(narrow(next_code_point(s, &x)))) {
            end = w + word_at(s, w);
            ++words;
            continue;
          }
        }
        if (punct && words > 1) end = k;
        break;
      }
      if (words > 1) {
        spans.push_back({i, end, SpanKind::LATIN_PHRASE, nullptr});
        i = end;
      } else {
        spans.push_back({i, i + n, SpanKind::LATIN_WORD, nullptr});
        i += n;
      }
      continue;
    }
    i = next;
  }
}
