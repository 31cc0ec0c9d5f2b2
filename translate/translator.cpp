// One line of print to braille (see translator.h).
#include "translate/translator.h"

#include "translate/counters.h"
#include "translate/kana_usage.h"
#include "translate/latin_text.h"
#include "translate/numbers.h"
#include "translate/utf8_text.h"
#include "translate/word_readings.h"
#include "translate/word_spacing.h"

namespace {

// Morae a number or a span counts as in a compound: always a unit of its own;
// a single Latin letter counts as its name (エー, ティー).
constexpr int SPAN_MORAE = 3;
constexpr int LETTER_MORAE = 2;

bool single_letter(std::string_view s) {
  size_t i = 0;
  return !s.empty() && is_ascii_letter(narrow(next_code_point(s, &i))) && i == s.size();
}

const char* span_feature(SpanKind k) {
  return k == SpanKind::NUMBER ? "名詞,数詞,*,*,*,*" : "名詞,普通名詞,一般,*,*,*";
}

Role role_of(const Morpheme& m) {
  std::string_view p = m.pos[0];
  // 伝聞 そう (降るそうだ) is a noun stem of an auxiliary.
  if (p == "名詞") return m.pos[1] == "助動詞語幹" ? Role::AUXILIARY : Role::NOUN;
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

bool has_kanji(std::string_view s) {
  for (size_t i = 0; i < s.size();)
    if (is_kanji(next_code_point(s, &i))) return true;
  return false;
}

// Cells appended to the pool since mark: the token's cells.
void close_cells(const BrailleLine& pool, size_t mark, Token* tok) {
  tok->cell_at = static_cast<uint32_t>(mark);
  tok->cell_count = static_cast<uint32_t>(pool.size() - mark);
}

// Kanji as their eight-dot groups, kana as kana, onto the pool; false (the
// pool as it was) when a kanji has no group: the reading is then used.
bool kanji_word_cells(const KanjiGroups& k, const Morpheme& m, BrailleLine* pool) {
  size_t mark = pool->size();
  std::u32string kana;
  for (size_t i = 0; i < m.surface.size();) {
    char32_t c = next_code_point(m.surface, &i);
    if (!is_kanji(c)) {
      kana.push_back(c);
      continue;
    }
    auto it = k.cells.find(c);
    if ((!kana.empty() && !kana_cells(kana, pool)) || it == k.cells.end()) {
      pool->resize(mark);
      return false;
    }
    kana.clear();
    pool->insert(pool->end(), it->second.begin(), it->second.end());
  }
  if (!kana.empty() && !kana_cells(kana, pool)) {
    pool->resize(mark);
    return false;
  }
  return true;
}

// Kana onto the pool; characters with no cells are left out and counted
// as unread.
void kana_onto(std::u32string_view kana, BrailleLine* pool, LineReport* report) {
  size_t bad = 0;
  while (!kana_cells(kana, pool, &bad)) {
    if (report->unread++ == 0) append_utf8(kana[bad], &report->first_unread);
    kana = kana.substr(bad + 1);
  }
}

// The cells of a word morpheme: its braille kana.
void word_cells(Translator* t, const Morpheme& analysed, const Morpheme* after, Token* tok, LineReport* report) {
  LineWork& w = t->work;
  Morpheme m = analysed;
  if (reading_fix(t->readings, m.surface, m.orth_base, m.kana, &w.fixed_kana)) {
    m.kana = w.fixed_kana;
    m.pron = std::string_view();  // the pronunciation no longer lines up with it
  }
  size_t mark = w.pool.size();
  braille_kana(m, &w.kana);
  reading_in_place(m, w.tokens, tok->print_blank, after, &w.kana);
  tok->morae = mora_count(w.kana);
  if (!(t->kanji && has_kanji(m.surface) && kanji_word_cells(*t->kanji, m, &w.pool))) kana_onto(w.kana, &w.pool, report);
  close_cells(w.pool, mark, tok);
}

// A mark morpheme may hold several marks (……); each becomes a token.
void add_marks(LineWork* w, const Morpheme& m, bool* pending_blank, LineReport* report) {
  for (size_t i = 0; i < m.surface.size();) {
    size_t at = i;
    char32_t c = next_code_point(m.surface, &i);
    char32_t n = narrow(c);
    if (n == ' ' || n == '\t') {
      *pending_blank = !w->tokens.empty();
      continue;
    }
    const MarkRule* rule = mark_rule(c);
    if (!rule) {
      if (report->unread++ == 0) append_utf8(c, &report->first_unread);
      continue;
    }
    if (rule->kind == MarkKind::NONE) continue;
    // A dash of print is often two characters long (――): it is one dash.
    bool dash_again = rule->kind == MarkKind::APART && !*pending_blank && !w->tokens.empty() &&
                      w->tokens.back().kind == TokenKind::MARK && w->tokens.back().text == m.surface.substr(at, i - at);
    if (dash_again) continue;
    Token& t = w->tokens.emplace_back();
    t.kind = TokenKind::MARK;
    t.role = Role::MARK;
    t.mark = rule->kind;
    t.m = &m;
    t.text = m.surface.substr(at, i - at);
    t.print_blank = *pending_blank;
    *pending_blank = false;
    size_t mark = w->pool.size();
    w->pool.insert(w->pool.end(), rule->cells, rule->cells + rule->count());
    close_cells(w->pool, mark, &t);
  }
}

void span_token(LineWork* w, const PrintSpan& s, const Morpheme& first, Token* t) {
  t->m = &first;
  t->text = std::string_view(w->line).substr(s.begin, s.end - s.begin);
  t->role = Role::NOUN;
  t->morae = SPAN_MORAE;
  size_t mark = w->pool.size();
  switch (s.kind) {
    case SpanKind::NUMBER:
      t->kind = TokenKind::NUMBER;
      number_cells(t->text, &w->pool);
      break;
    case SpanKind::LATIN_WORD:
      t->kind = TokenKind::LATIN;
      latin_word_cells(std::string(t->text), &w->pool);
      if (single_letter(t->text)) t->morae = LETTER_MORAE;
      break;
    case SpanKind::LATIN_PHRASE:
      t->kind = TokenKind::PHRASE;
      latin_phrase_cells(std::string(t->text), &w->pool);
      break;
    case SpanKind::ADDRESS:
      t->kind = TokenKind::ADDRESS;
      address_cells(std::string(t->text), &w->pool);
      break;
    case SpanKind::LISTED:
      t->kind = TokenKind::LISTED;
      w->pool.insert(w->pool.end(), s.entry->cells.begin(), s.entry->cells.end());
      break;
  }
  close_cells(w->pool, mark, t);
}

// Where a token ends in the line.
size_t end_of(const Token& n) { return n.m->begin + n.text.size(); }

bool numeral_morpheme(const Morpheme& m) { return m.pos[0] == "名詞" && m.pos[1] == "数詞" && is_number_text(m.surface); }

// Numerals of one number come as several morphemes (一 万 二千 三百): the
// number token before m takes m in when together they are still a number.
bool extend_number(LineWork* w, const Morpheme& m) {
  if (m.pos[1] != "数詞" || w->tokens.empty()) return false;
  Token& n = w->tokens.back();
  if (n.kind != TokenKind::NUMBER || end_of(n) != m.begin) return false;
  std::string_view longer(n.text.data(), n.text.size() + m.surface.size());
  // The number's cells are the last in the pool: they are built again.
  w->pool.resize(n.cell_at);
  if (!number_cells(longer, &w->pool)) {
    number_cells(n.text, &w->pool);
    return false;
  }
  n.text = longer;
  close_cells(w->pool, n.cell_at, &n);
  return true;
}

// A counter right after a number takes the form the number asks for.
void counter_form(LineWork* w, Token* tok) {
  if (!tok->counter || w->tokens.empty()) return;
  const Token& n = w->tokens.back();
  if (n.kind != TokenKind::NUMBER || end_of(n) != tok->m->begin) return;
  const char* kana = counter_kana(n.text, tok->m->surface);
  if (!kana) return;
  w->kana.clear();
  append_code_points(kana, &w->kana);
  w->pool.resize(tok->cell_at);
  kana_cells(w->kana, &w->pool);
  close_cells(w->pool, tok->cell_at, tok);
  tok->morae = mora_count(w->kana);
}

// 一日 after a month (四月一日) reads ツイタチ, which cannot be cut into a
// number and a counter: the number token becomes the word in kana.
bool first_of_month(LineWork* w, const Morpheme& m) {
  if (m.surface != "日" || w->tokens.size() < 2) return false;
  Token& n = w->tokens.back();
  const Token& month = w->tokens[w->tokens.size() - 2];
  if (n.kind != TokenKind::NUMBER || n.text != "一" || end_of(n) != m.begin) return false;
  if (month.kind != TokenKind::WORD || month.text != "月" || end_of(month) != n.m->begin) return false;
  n.kind = TokenKind::WORD;
  n.text = std::string_view(n.text.data(), n.text.size() + m.surface.size());
  w->pool.resize(n.cell_at);
  kana_cells(U"ツイタチ", &w->pool);
  close_cells(w->pool, n.cell_at, &n);
  n.morae = 4;
  return true;
}

// A morpheme of marks only that the analyser took for a word (a hyphen
// between digits comes as a noun).
bool only_marks(const Morpheme& m) {
  if (!m.kana.empty() || m.surface.empty()) return false;
  for (size_t i = 0; i < m.surface.size();) {
    char32_t c = next_code_point(m.surface, &i);
    if (!mark_rule(c) && narrow(c) != ' ') return false;
  }
  return true;
}

// The analyser's morphemes and the spans as tokens.
void build_tokens(Translator* t, LineReport* report) {
  LineWork& w = t->work;
  w.tokens.clear();
  w.pool.clear();
  size_t span = 0;
  size_t end_of_last = 0;
  bool pending_blank = false;
  for (const Morpheme& m : w.morphemes) {
    while (span < w.spans.size() && w.spans[span].end <= m.begin) ++span;
    bool in_span = span < w.spans.size() && w.spans[span].begin <= m.begin;
    // The later morphemes of a span (the words of a phrase) are its token's.
    if (in_span && m.begin != w.spans[span].begin) continue;
    // A blank of print between two morphemes.
    if (m.begin > end_of_last && !w.tokens.empty()) pending_blank = true;
    if (in_span) {
      Token& k = w.tokens.emplace_back();
      span_token(&w, w.spans[span], m, &k);
      k.print_blank = pending_blank;
      pending_blank = false;
      end_of_last = w.spans[span].end;
      continue;
    }
    end_of_last = m.begin + m.surface.size();
    // A blank of print the analyser kept as a morpheme (U+3000).
    if (m.pos[0] == "空白") {
      pending_blank = !w.tokens.empty();
      continue;
    }
    const Morpheme* after = &m + 1 < w.morphemes.data() + w.morphemes.size() ? &m + 1 : nullptr;
    Role role = role_of(m);
    // 大 before a noun is its prefix (東日本 大震災), though the analyser
    // may take it for the suffix of the word before (東京大).
    if (role == Role::SUFFIX && m.surface == "大" && after && after->pos[0] == "名詞" &&
        after->begin == m.begin + m.surface.size())
      role = Role::PREFIX;
    if (role == Role::MARK || only_marks(m)) {
      add_marks(&w, m, &pending_blank, report);
      continue;
    }
    if (extend_number(&w, m) || first_of_month(&w, m)) continue;
    Token k;
    k.role = role;
    k.m = &m;
    k.text = m.surface;
    k.print_blank = pending_blank;
    pending_blank = false;
    if (numeral_morpheme(m)) {
      k.kind = TokenKind::NUMBER;
      k.role = Role::NOUN;
      k.morae = SPAN_MORAE;
      size_t mark = w.pool.size();
      number_cells(k.text, &w.pool);
      close_cells(w.pool, mark, &k);
      w.tokens.push_back(k);
      continue;
    }
    k.kind = TokenKind::WORD;
    k.counter = m.pos[2] == "助数詞可能" || m.pos[2] == "助数詞";
    k.surname = m.pos[1] == "固有名詞" && m.pos[2] == "人名" && m.pos[3] == "姓";
    k.given_name = m.pos[1] == "固有名詞" && m.pos[2] == "人名" && m.pos[3] == "名";
    word_cells(t, m, after, &k, report);
    counter_form(&w, &k);
    // A word with no braille at all (its characters were reported) leaves
    // no trace: no blanks for it either.
    if (k.cell_count == 0) {
      pending_blank = k.print_blank;
      continue;
    }
    w.tokens.push_back(k);
  }
}

bool dependent(const Token& t) {
  return t.role == Role::PARTICLE || t.role == Role::AUXILIARY || t.role == Role::SUFFIX;
}

// Blanks between token a and token b (i - 1 and i), marks included.
int blanks_between(const Token& a, const Token& b, bool word_blank) {
  bool a_mark = a.kind == TokenKind::MARK, b_mark = b.kind == TokenKind::MARK;
  MarkKind ka = a.mark, kb = b.mark;
  bool print_blank = b.print_blank;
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
  std::string_view s = t.text;
  return !(s.ends_with("万") || s.ends_with("億") || s.ends_with("兆"));
}

// The constraints that keep each span one morpheme.
void span_constraints(LineWork* w) {
  w->constraints.clear();
  for (const PrintSpan& s : w->spans) {
    if (s.kind == SpanKind::LATIN_PHRASE) continue;  // its words are analysed, the phrase kept below
    w->constraints.push_back({s.begin, s.end, span_feature(s.kind)});
  }
}

// The tokens' cells with the blanks and connectors between them.
void join_tokens(const LineWork& w, BrailleLine* out) {
  for (size_t i = 0; i < w.tokens.size(); ++i) {
    const Token& k = w.tokens[i];
    const Cell* cells = token_cells(w.pool, k);
    if (i > 0) {
      const Token& p = w.tokens[i - 1];
      int n = blanks_between(p, k, w.blank[i]);
      out->insert(out->end(), static_cast<size_t>(n), CELL_BLANK);
      if (n == 0 && k.cell_count > 0) {
        // Kana of the ア and ラ rows (and ッ) after a number would read as
        // digits, and any kana after Latin letters as letters: the
        // connector goes between.
        bool kana = k.kind == TokenKind::WORD || k.kind == TokenKind::LISTED;
        if (kana && ends_in_number(p) && (reads_as_digit(cells[0]) || cells[0] == DECIMAL_POINT))
          out->push_back(CONNECTOR);
        else if (kana && p.kind == TokenKind::LATIN)
          out->push_back(CONNECTOR);
      }
    }
    out->insert(out->end(), cells, cells + k.cell_count);
  }
}

}  // namespace

bool translate_line(Translator* t, const std::string& raw, BrailleLine* out, LineReport* report) {
  out->clear();
  LineWork& w = t->work;
  spell_kana_marks(raw, &w.line);
  scan_print(w.line, &t->user, &t->kit, &w.spans);
  span_constraints(&w);
  if (!analyse_line(t->analyser, w.line, w.constraints, &w.morphemes)) return false;
  build_tokens(t, report);
  word_blanks(w.tokens, &w.blank);
  join_tokens(w, out);
  while (!out->empty() && out->back() == CELL_BLANK) out->pop_back();
  size_t lead = 0;
  while (lead < out->size() && (*out)[lead] == CELL_BLANK) ++lead;
  out->erase(out->begin(), out->begin() + static_cast<long>(lead));
  return true;
}
