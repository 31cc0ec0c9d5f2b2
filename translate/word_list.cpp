// User and kit word lists (see word_list.h).
#include "translate/word_list.h"

#include <algorithm>
#include <cstdio>

#include "platform/file.h"
#include "translate/latin_text.h"
#include "translate/print_marks.h"
#include "translate/utf8_text.h"

namespace {

// Turns list text into sorted entries with their cells ready, and finds the longest entry that
// starts at a place in a text. File bytes pass a UTF-8 check, are cut into lines, and go through
// the cell conversion before they enter a WordList. Insertion updates the sorted entries, the
// longest size and the first-character bits together; lookups rely on the three agreeing, so an
// entry put in by another way could be missed. A failure part way leaves the entries added before
// it in the list.
bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (blank(s[b]) || s[b] == '\r')) ++b;
  while (e > b && (blank(s[e - 1]) || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Expects a print form that is not empty, which the parser ensures. The size and the first
// character are taken before the moves below, since a moved-from e.print can no longer be relied
// on.
void add_entry(WordList* list, WordEntry e) {
  auto it = std::lower_bound(list->entries.begin(), list->entries.end(), e.print,
                             [](const WordEntry& a, const std::string& p) { return a.print < p; });
  list->longest = std::max(list->longest, e.print.size());
  size_t at = 0;
  // Code points 4096 apart share a bit: U+3042 and U+4042 both set bit 0x42. A set bit therefore
  // means "perhaps", a clear one "no entry".
  list->first.set(next_code_point(e.print, &at) % WordList::FIRST_BITS);
  if (it != list->entries.end() && it->print == e.print) {
    *it = std::move(e);
  } else {
    list->entries.insert(it, std::move(e));
  }
}

}  // namespace

// Appends to out, and on false leaves there the cells made so far. Kana and letters wait in two
// buffers, but not both at once: each kind flushes the other before it is added to, which keeps
// the cells in print order.
bool writing_cells(const std::string& writing, BrailleLine* out) {
  std::vector<char32_t> cps = code_points(writing);
  enum { NONE, NUMBER, LETTERS } run = NONE;
  std::string kana;
  // Kana go to the cell table as whole runs, so that a contracted or loan
  // sound (キャ, ファ) becomes its two cells.
  auto flush_kana = [&]() {
    if (kana.empty()) return true;
    BrailleLine cells;
    if (!katakana_cells(kana, &cells)) return false;
    // Kana right after a number or Latin letters would read as part of
    // them: the connector goes between.
    if ((run == NUMBER && reads_as_digit(cells[0])) || run == LETTERS) out->push_back(CONNECTOR);
    out->insert(out->end(), cells.begin(), cells.end());
    kana.clear();
    run = NONE;
    return true;
  };
  // Latin letters as a word of their own: the letter sign, capitals marked.
  std::string letters;
  auto flush_letters = [&]() {
    if (letters.empty()) return true;
    latin_word_cells(letters, out);
    letters.clear();
    run = LETTERS;
    return true;
  };
  for (char32_t raw : cps) {
    char32_t cp = narrow(raw);
    if (is_hiragana(raw) || is_katakana(raw)) {
      if (!flush_letters()) return false;
      append_utf8(raw, &kana);
      continue;
    }
    if (is_ascii_letter(cp)) {
      if (!flush_kana()) return false;
      letters += static_cast<char>(cp);
      continue;
    }
    if (!flush_kana() || !flush_letters()) return false;
    // In 1,000 the comma leaves run at NUMBER, so the zeros after it follow without a second
    // number sign. Outside a number the same characters fall through to the mark rules.
    if (run == NUMBER && (cp == '.' || cp == ',')) {
      out->push_back(cp == '.' ? DECIMAL_POINT : THOUSANDS_POINT);
      continue;
    }
    if (cp == ' ') {
      out->push_back(CELL_BLANK);
      run = NONE;
    } else if (cp >= 0x2800 && cp <= 0x28FF) {
      // The low eight bits of a Unicode braille character are its dots: U+2813 gives 0x13.
      out->push_back(static_cast<Cell>(cp - 0x2800));
      run = NONE;
    } else if (!is_ascii_digit(cp)) {
      const MarkRule* mark = mark_rule(cp);
      if (!mark || mark->kind == MarkKind::NONE) return false;
      out->insert(out->end(), mark->cells, mark->cells + mark->count());
      run = NONE;
    } else {
      if (run != NUMBER) out->push_back(NUMBER_SIGN);
      out->push_back(digit_cell(static_cast<int>(cp - '0')));
      run = NUMBER;
    }
  }
  return flush_kana() && flush_letters();
}

int parse_word_list(const std::string& text, const char* name, WordList* list, std::string* error) {
  size_t bad = 0;
  if (!utf8_valid(text, &bad)) {
    *error = std::string(name) + ": not UTF-8 text (byte " + std::to_string(bad + 1) + ")";
    return WORDS_BAD;
  }
  size_t line_no = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    // Counted before blank and comment lines are skipped, so that the number in a message is the
    // line's place in the file.
    ++line_no;
    size_t hash = line.find('#');
    // A # cuts the line wherever it stands, so neither a print form nor a writing can contain one.
    if (hash != std::string::npos) line.erase(hash);
    line = trim(line);
    if (line.empty()) continue;
    size_t sep = 0;
    while (sep < line.size() && !blank(line[sep])) ++sep;
    WordEntry e;
    e.print = line.substr(0, sep);
    e.writing = trim(line.substr(sep));
    if (e.writing.empty()) {
      *error = std::string(name) + ":" + std::to_string(line_no) + ": no braille writing after \"" + e.print + "\"";
      return WORDS_BAD;
    }
    if (!writing_cells(e.writing, &e.cells)) {
      *error = std::string(name) + ":" + std::to_string(line_no) + ": \"" + e.writing + "\" holds a character with no braille";
      return WORDS_BAD;
    }
    add_entry(list, std::move(e));
  }
  return WORDS_OK;
}

int read_word_list(const char* path, WordList* list, std::string* error) {
  // Asked first to tell a missing list, which a caller may accept, from one that will not open;
  // error is left untouched here.
  if (!file_exists(path)) return WORDS_MISSING;
  FILE* f = dos_fopen(path, "rb");
  if (!f) {
    *error = std::string(path) + ": cannot be read";
    return WORDS_IO_ERROR;
  }
  std::string text;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // Has to be asked before fclose, after which the stream may not be used.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    *error = std::string(path) + ": cannot be read";
    return WORDS_IO_ERROR;
  }
  return parse_word_list(text, path, list, error);
}

// The pointer returned leads into list.entries and holds until the list is next changed.
const WordEntry* longest_match(const WordList& list, const std::string& text, size_t at) {
  if (list.entries.empty() || at >= text.size()) return nullptr;
  size_t next = at;
  if (!list.first.test(next_code_point(text, &next) % WordList::FIRST_BITS)) return nullptr;
  // The cut may fall inside a character, which does no harm: comparison is by bytes, and no entry
  // is longer than the cut.
  std::string_view rest(text.data() + at, std::min(list.longest, text.size() - at));
  // Every entry that starts rest lies between the entries for its first
  // byte and rest itself in sorted order; the longest of them wins.
  auto hi = std::upper_bound(list.entries.begin(), list.entries.end(), rest,
                             [](std::string_view p, const WordEntry& a) { return p < std::string_view(a.print); });
  const WordEntry* best = nullptr;
  // With 日, 日本 and 日本語 listed and 日本人 in the text, hi is 日本語, which sorts after it. The walk back
  // meets 日本 (6 bytes) and keeps it over 日 (3 bytes).
  for (auto it = hi; it != list.entries.begin();) {
    --it;
    std::string_view p(it->print);
    if (p.empty() || p[0] != rest[0]) break;
    if (rest.substr(0, p.size()) == p && (!best || p.size() > best->print.size())) best = &*it;
  }
  return best;
}
