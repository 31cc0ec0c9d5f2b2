// One line of print to braille (see translator.h).
#include "translate/translator.h"

#include <vector>

#include "translate/counters.h"
#include "translate/kana_usage.h"
#include "translate/latin_text.h"
#include "translate/numbers.h"
#include "translate/print_marks.h"
#include "translate/print_scan.h"
#include "translate/tokens.h"
#include "translate/utf8_text.h"
#include "translate/word_spacing.h"

namespace {

// Morae a number or a span counts as in a compound: always a unit of its own.
constexpr int SPAN_MORAE = 3;

const char* span_feature(SpanKind k) {
  return k == SpanKind::NUMBER ? "名詞,数詞,*,*,*,*" : "名詞,普通名詞,一般,*,*,*";
}

Role role_of(const Morpheme& m) {
  const std::string& p = m.pos[0];
  if (p == "名詞") return Role::NOUN;
  if (p == "接頭辞") return Role::PREFIX;
  if (p == "接尾辞") return Role::SUFFIX;
  if (p == "助詞") return Role::PARTICLE;
  if (p == "助動詞") return Role::AUXILIARY;
  if (p == "動詞") return Role::VERB;
  if (p == "形容詞") return Role::ADJECTIVE;
  if (p == "形状詞") {
    if (m.pos[1] == "助動詞語幹") return m.surface == "よう" || m.surface == "様" ? Role::OTHER : Role::AUXILIARY;
    return Role::ADJ_NOUN;
  }
  if (p == "補助記号" || p == "記号") return Role::MARK;
  if (p.empty()) return Role::NOUN;  // unknown words
  return Role::OTHER;
}

bool has_kanji(const std::string& s) {
  for (char32_t c : code_points(s))
    if (is_kanji(c)) return true;
  return false;
}

// Kanji as their eight-dot groups, kana as kana; false when a kanji has no
// group (the reading is then used for the whole word).
bool kanji_word_cells(const KanjiGroups& k, const Morpheme& m, BrailleLine* out) {
  BrailleLine cells;
  std::string kana;
  for (char32_t c : code_points(m.surface)) {
    if (is_kanji(c)) {
      if (!kana.empty() && !katakana_cells(kana, &cells)) return false;
      kana.clear();
      auto it = k.cells.find(c);
      if (it == k.cells.end()) return false;
      cells.insert(cells.end(), it->second.begin(), it->second.end());
    } else {
      append_utf8(c, &kana);
    }
  }
  if (!kana.empty() && !katakana_cells(kana, &cells)) return false;
  out->insert(out->end(), cells.begin(), cells.end());
  return true;
}

// The cells of a word morpheme: its braille kana; characters with no cells
// are counted as unread.
void word_cells(const Translator* t, const Morpheme& analysed, Token* tok, LineReport* report) {
  Morpheme m = analysed;
  if (const std::string* fix = reading_fix(t->readings, m.surface, m.kana)) {
    m.kana = *fix;
    m.pron.clear();  // the pronunciation no longer lines up with it
  }
  if (t->kanji && has_kanji(m.surface) && kanji_word_cells(*t->kanji, m, &tok->cells)) {
    tok->morae = mora_count(braille_kana(m));
    return;
  }
  std::string kana = braille_kana(m);
  size_t bad = 0;
  BrailleLine cells;
  while (!katakana_cells(kana, &cells, &bad)) {
    // Leave out the character that has no braille and go on after it.
    size_t next = bad;
    char32_t cp = next_code_point(kana, &next);
    if (report->unread++ == 0) append_utf8(cp, &report->first_unread);
    kana = kana.substr(next);
    tok->cells.insert(tok->cells.end(), cells.begin(), cells.end());
    cells.clear();
  }
  tok->cells.insert(tok->cells.end(), cells.begin(), cells.end());
  tok->morae = mora_count(kana);
}

// A mark morpheme may hold several marks (……); each gets its cells.
void add_marks(const Morpheme& m, std::vector<Token>* out, LineReport* report) {
  for (char32_t c : code_points(m.surface)) {
    char32_t n = narrow(c);
    if (n == ' ' || n == '\t') {
      Token s;
      s.kind = TokenKind::SPACE;
      s.role = Role::SPACE;
      out->push_back(s);
      continue;
    }
    MarkRule rule;
    if (!mark_rule(c, &rule)) {
      if (report->unread++ == 0) append_utf8(c, &report->first_unread);
      continue;
    }
    if (rule.kind == MarkKind::NONE) continue;
    Token t;
    t.kind = TokenKind::MARK;
    t.role = Role::MARK;
    t.m = m;
    append_utf8(c, &t.text);
    t.cells = rule.cells;
    out->push_back(std::move(t));
  }
}

Token span_token(const std::string& line, const PrintSpan& s, const Morpheme& first) {
  Token t;
  t.m = first;
  t.text = line.substr(s.begin, s.end - s.begin);
  t.role = Role::NOUN;
  t.morae = SPAN_MORAE;
  switch (s.kind) {
    case SpanKind::NUMBER:
      t.kind = TokenKind::NUMBER;
      number_cells(t.text, &t.cells);
      break;
    case SpanKind::LATIN_WORD:
      t.kind = TokenKind::LATIN;
      latin_word_cells(t.text, &t.cells);
      break;
    case SpanKind::LATIN_PHRASE:
      t.kind = TokenKind::PHRASE;
      latin_phrase_cells(t.text, &t.cells);
      break;
    case SpanKind::ADDRESS:
      t.kind = TokenKind::ADDRESS;
      address_cells(t.text, &t.cells);
      break;
    case SpanKind::LISTED:
      t.kind = TokenKind::LISTED;
      t.cells = s.entry->cells;
      break;
  }
  return t;
}

// Where a number token ends in the line.
size_t end_of_number(const Token& n) { return n.m.begin + n.text.size(); }

bool numeral_morpheme(const Morpheme& m) { return m.pos[0] == "名詞" && m.pos[1] == "数詞" && is_number_text(m.surface); }

// The analyser's morphemes and the spans as tokens.
void build_tokens(const Translator* t, const std::string& line, const std::vector<PrintSpan>& spans,
                  const std::vector<Morpheme>& morphemes, std::vector<Token>* out, LineReport* report) {
  size_t span = 0;
  size_t end_of_last = 0;
  for (const Morpheme& m : morphemes) {
    while (span < spans.size() && spans[span].end <= m.begin) ++span;
    bool in_span = span < spans.size() && spans[span].begin <= m.begin;
    // The later morphemes of a span (the words of a phrase) are its token's.
    if (in_span && m.begin != spans[span].begin) continue;
    // A blank of print between two morphemes.
    if (m.begin > end_of_last && !out->empty()) {
      Token s;
      s.kind = TokenKind::SPACE;
      s.role = Role::SPACE;
      out->push_back(s);
    }
    if (in_span) {
      out->push_back(span_token(line, spans[span], m));
      end_of_last = spans[span].end;
      continue;
    }
    end_of_last = m.begin + m.surface.size();
    Role role = role_of(m);
    if (role == Role::MARK) {
      add_marks(m, out, report);
      continue;
    }
    // Numerals of one number come as several morphemes (一 万 二千 三百).
    if (m.pos[1] == "数詞" && !out->empty() && out->back().kind == TokenKind::NUMBER &&
        out->back().m.begin + out->back().text.size() == m.begin && is_number_text(out->back().text + m.surface)) {
      Token& n = out->back();
      n.text += m.surface;
      n.cells.clear();
      number_cells(n.text, &n.cells);
      continue;
    }
    if (numeral_morpheme(m)) {
      Token n;
      n.kind = TokenKind::NUMBER;
      n.role = Role::NOUN;
      n.m = m;
      n.text = m.surface;
      n.morae = SPAN_MORAE;
      number_cells(n.text, &n.cells);
      out->push_back(std::move(n));
      continue;
    }
    Token w;
    w.kind = TokenKind::WORD;
    w.role = role;
    w.m = m;
    w.text = m.surface;
    w.counter = m.pos[2] == "助数詞可能" || m.pos[2] == "助数詞";
    w.surname = m.pos[1] == "固有名詞" && m.pos[2] == "人名" && m.pos[3] == "姓";
    w.given_name = m.pos[1] == "固有名詞" && m.pos[2] == "人名" && m.pos[3] == "名";
    word_cells(t, m, &w, report);
    // A counter right after a number takes the form the number asks for.
    if (w.counter && !out->empty() && out->back().kind == TokenKind::NUMBER && m.begin == end_of_number(out->back())) {
      std::string kana = counter_kana(out->back().text, m.surface);
      if (!kana.empty()) {
        w.cells.clear();
        katakana_cells(kana, &w.cells);
        w.morae = mora_count(kana);
      }
    }
    out->push_back(std::move(w));
  }
}

bool mark_kind(const Token& t, MarkKind* k) {
  if (t.kind != TokenKind::MARK) return false;
  MarkRule r;
  if (!mark_rule(code_points(t.text)[0], &r)) return false;
  *k = r.kind;
  return true;
}

bool dependent(const Token& t) {
  return t.role == Role::PARTICLE || t.role == Role::AUXILIARY || t.role == Role::SUFFIX;
}

// Blanks between token a and token b (i - 1 and i), marks included.
int blanks_between(const Token& a, const Token& b, bool word_blank, bool print_blank) {
  MarkKind ka, kb;
  bool a_mark = mark_kind(a, &ka), b_mark = mark_kind(b, &kb);
  if (b_mark) {
    switch (kb) {
      case MarkKind::OPEN:
        if (a_mark && (ka == MarkKind::OPEN || ka == MarkKind::OPEN_NOTE)) return 0;
        if (a_mark && ka == MarkKind::SENTENCE_END) return 2;
        return a_mark && ka == MarkKind::JOINED ? 0 : 1;
      case MarkKind::OPEN_NOTE:
        if (a_mark && ka == MarkKind::SENTENCE_END) return 2;
        if (a_mark && ka == MarkKind::PAUSE) return 1;
        return print_blank ? 1 : 0;
      case MarkKind::APART:
        return 1;
      default:
        if (a_mark && ka == MarkKind::SENTENCE_END && kb != MarkKind::CLOSE && kb != MarkKind::SENTENCE_END) return 2;
        if (a_mark && ka == MarkKind::PAUSE) return kb == MarkKind::CLOSE ? 0 : 1;
        return 0;
    }
  }
  if (a_mark) {
    switch (ka) {
      case MarkKind::SENTENCE_END: return 2;
      case MarkKind::PAUSE: return 1;
      case MarkKind::APART: return 1;
      case MarkKind::OPEN:
      case MarkKind::OPEN_NOTE: return 0;
      case MarkKind::CLOSE: return dependent(b) ? 0 : 1;
      case MarkKind::JOINED: return print_blank ? 1 : 0;
      case MarkKind::NONE: return word_blank ? 1 : 0;
    }
  }
  return word_blank || print_blank ? 1 : 0;
}

// A number whose last cell is a digit (not 万 or 億 in kana).
bool ends_in_number(const Token& t) {
  if (t.kind != TokenKind::NUMBER || t.text.empty()) return false;
  std::vector<char32_t> cps = code_points(t.text);
  char32_t last = cps.back();
  return last != U'万' && last != U'億' && last != U'兆';
}

}  // namespace

bool translate_line(Translator* t, const std::string& raw, BrailleLine* out, LineReport* report) {
  out->clear();
  std::string line = spell_repetition_marks(raw);
  std::vector<PrintSpan> spans = scan_print(line, &t->user, &t->kit);
  std::vector<SpanConstraint> constraints;
  for (const PrintSpan& s : spans) {
    if (s.kind == SpanKind::LATIN_PHRASE) continue;  // its words are analysed, the phrase kept below
    // MeCab starts a constrained morpheme where the blanks before it start.
    size_t begin = s.begin;
    for (;;) {
      if (begin > 0 && (line[begin - 1] == ' ' || line[begin - 1] == '\t')) --begin;
      else if (begin >= 3 && line.compare(begin - 3, 3, "\xE3\x80\x80") == 0) begin -= 3;  // U+3000
      else break;
    }
    constraints.push_back({begin, s.end, span_feature(s.kind)});
  }
  std::vector<Morpheme> morphemes;
  if (!analyse_line(t->analyser, line, constraints, &morphemes)) return false;
  std::vector<Token> tokens;
  build_tokens(t, line, spans, morphemes, &tokens, report);

  // Print blanks become a flag on the token after them.
  std::vector<Token> words;
  std::vector<bool> print_blank;
  bool pending = false;
  for (Token& k : tokens) {
    if (k.kind == TokenKind::SPACE) {
      pending = !words.empty();
      continue;
    }
    words.push_back(std::move(k));
    print_blank.push_back(pending);
    pending = false;
  }
  std::vector<bool> blank = word_blanks(words);
  for (size_t i = 0; i < words.size(); ++i) {
    const Token& w = words[i];
    if (i > 0) {
      int n = blanks_between(words[i - 1], w, blank[i], print_blank[i]);
      out->insert(out->end(), static_cast<size_t>(n), CELL_BLANK);
      if (n == 0 && !w.cells.empty()) {
        const Token& p = words[i - 1];
        // Kana of the ア and ラ rows (and ッ) after a number would read as
        // digits, and any kana after Latin letters as letters: the
        // connector goes between.
        bool kana = w.kind == TokenKind::WORD || w.kind == TokenKind::LISTED;
        if (kana && ends_in_number(p) && (reads_as_digit(w.cells[0]) || w.cells[0] == DECIMAL_POINT))
          out->push_back(CONNECTOR);
        else if (kana && p.kind == TokenKind::LATIN)
          out->push_back(CONNECTOR);
      }
    }
    out->insert(out->end(), w.cells.begin(), w.cells.end());
  }
  while (!out->empty() && out->back() == CELL_BLANK) out->pop_back();
  size_t lead = 0;
  while (lead < out->size() && (*out)[lead] == CELL_BLANK) ++lead;
  out->erase(out->begin(), out->begin() + static_cast<long>(lead));
  return true;
}
