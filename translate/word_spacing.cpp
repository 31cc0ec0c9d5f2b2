// Word spacing (see word_spacing.h).
#include "translate/word_spacing.h"

#include "translate/utf8_text.h"

namespace {

// A unit of a compound at or above this many morae stands apart from
// another such unit.
constexpr int COMPOUND_UNIT_MORAE = 3;

// Suffixes that make nouns (さん, 的 is 形状詞的 and makes none).
bool noun_suffix(const Token& t) { return t.role == Role::SUFFIX && t.m->pos[1] == "名詞的"; }

bool nominal(const Token& t) { return t.role == Role::NOUN || noun_suffix(t) || t.role == Role::PREFIX; }

bool starts_with(std::string_view s, std::string_view p) { return s.starts_with(p); }

// Auxiliary verbs that stand apart even after a stem (お待ち ください,
// お願い いたします).
bool always_apart_verb(const Token& t) {
  return t.m->lemma == "下さる" || t.m->lemma == "為さる" || t.m->lemma == "致す";
}

// A noun that says when or how much (今日, 毎年, 来週, 最近, 1日じゅう,
// すべて, たくさん): the noun after it starts a word of its own (キョー
// アメガ, マイトシ アキニ, スベテ ヤマノ) unless it is a word of one mora
// that completes it (今年度).
bool adverbial_noun(const Token& t) {
  if (t.kind != TokenKind::WORD || t.m->pos[2] != "副詞可能") return false;
  // A suffix of time or extent ends such a phrase: 1日じゅう 雨だった.
  if (t.role == Role::SUFFIX) return true;
  if (t.role != Role::NOUN) return false;
  std::string_view s = t.text;
  for (std::string_view end : {"年", "日", "月", "朝", "晩", "夜", "週"})
    if (s.ends_with(end) && s.size() > end.size()) return true;
  for (std::string_view w : {"今", "今朝", "最近", "現在", "当時", "将来", "以前", "今後", "先程", "今度", "全て", "全部"})
    if (s == w) return true;
  // Written in kana it is an adverb in all but name (すべて, ほとんど).
  for (size_t i = 0; i < s.size();)
    if (!is_hiragana(next_code_point(s, &i))) return false;
  return true;
}

bool prefix_o(const Token& t) { return t.role == Role::PREFIX && (t.m->lemma == "御" || t.text == "お" || t.text == "ご"); }

// なさい on a verb's own stem is its command (読みなさい); after お and a
// stem it is a verb of its own (お待ち なさい).
bool joined_nasaru(const std::vector<Token>& t, size_t i) {
  return t[i].m->lemma == "為さる" && t[i - 1].role == Role::VERB && starts_with(t[i - 1].m->cform, "連用形") &&
         !(i >= 2 && prefix_o(t[i - 2]));
}

// として (と, し of する, て) is one particle (代表として).
bool particle_toshite(const std::vector<Token>& t, size_t i) {
  return t[i].m->lemma == "為る" && t[i].text == "し" && t[i - 1].role == Role::PARTICLE && t[i - 1].text == "と" &&
         i + 1 < t.size() && t[i + 1].role == Role::PARTICLE && t[i + 1].text == "て";
}

// True when b belongs to the same compound of nouns as a.
bool compound_pair(const Token& a, const Token& b) {
  if (a.role == Role::PREFIX) return b.role == Role::NOUN || b.role == Role::PREFIX;
  if (b.role == Role::SUFFIX) return nominal(a);
  if (adverbial_noun(a) && b.role == Role::NOUN && b.morae > 1) return false;
  // A verb's stem right before a noun is a noun of the compound (食べ放題,
  // 乗り換え案内).
  if (a.role == Role::VERB && starts_with(a.m->cform, "連用形-一般") && b.role == Role::NOUN) return true;
  // A 形状詞 right before a noun makes a compound with it (非常口, 特別列車).
  return (a.role == Role::NOUN || noun_suffix(a) || a.role == Role::ADJ_NOUN) && b.role == Role::NOUN;
}

// The number after 分の in a fraction (3分の1) belongs to it.
bool fraction_part(const std::vector<Token>& t, size_t i) {
  return i >= 3 && t[i].kind == TokenKind::NUMBER && t[i - 1].text == "の" && t[i - 2].text == "分" &&
         t[i - 3].kind == TokenKind::NUMBER;
}

// Blank or not between tokens i - 1 and i, which are not in one compound.
bool blank_between(const std::vector<Token>& t, size_t i) {
  const Token& a = t[i - 1];
  const Token& b = t[i];
  switch (b.role) {
    case Role::PARTICLE:
    case Role::AUXILIARY:
    case Role::SUFFIX:
      return false;
    default:
      break;
  }
  if (a.role == Role::PREFIX || fraction_part(t, i)) return false;
  if (b.role == Role::VERB) {
    // する after a noun: 勉強する, 一掃する.
    if (b.m->lemma == "為る" && nominal(a)) return false;
    if (joined_nasaru(t, i) || particle_toshite(t, i)) return false;
    // A verb after a verb's stem is a compound verb (読み始める); after an
    // adjective's stem too (高すぎる).
    if ((a.role == Role::VERB && starts_with(a.m->cform, "連用形")) && !always_apart_verb(b)) return false;
    if ((a.role == Role::ADJECTIVE || a.role == Role::ADJ_NOUN) && starts_with(a.m->cform, "語幹")) return false;
    return true;
  }
  if (b.role == Role::ADJECTIVE) {
    // 読みやすい, 分かりにくい: an adjective of its own class after a stem.
    if (a.role == Role::VERB && starts_with(a.m->cform, "連用形") && b.m->pos[1] == "非自立可能" && b.m->lemma != "無い")
      return false;
    return true;
  }
  return true;
}

// Splits one compound (tokens [from, to)) into units and marks the blanks
// between units that both have enough morae.
void split_compound(const std::vector<Token>& t, size_t from, size_t to, std::vector<bool>* blank) {
  struct Unit {
    size_t first;
    int morae;
    bool strong;  // stands apart whatever its length (a number, a name)
  };
  std::vector<Unit> units;
  for (size_t i = from; i < to; ++i) {
    const Token& k = t[i];
    // A number takes the noun or the Latin unit right after it as its
    // counter or unit (21世紀, 6ラウンド, 10数人, 5km).
    bool after_number = i > from && t[i - 1].kind == TokenKind::NUMBER && !k.print_blank &&
                        (k.counter || (k.kind == TokenKind::WORD && k.role == Role::NOUN) || k.kind == TokenKind::LATIN);
    // A word of one mora (市, 区, 都, 課) belongs to the unit before it:
    // 大阪市 北区.
    bool one_mora = k.kind == TokenKind::WORD && k.morae == 1;
    bool joins_back =
        !units.empty() && (k.role == Role::SUFFIX || t[i - 1].role == Role::PREFIX || after_number || one_mora);
    if (joins_back) {
      units.back().morae += k.morae;
      continue;
    }
    // A Latin word of two letters or more is a unit of its own; one letter
    // (Eメール, Tシャツ) is as short as its name.
    bool long_latin = k.kind == TokenKind::LATIN && k.morae >= COMPOUND_UNIT_MORAE;
    bool strong = k.kind == TokenKind::NUMBER || long_latin || k.kind == TokenKind::LISTED ||
                  k.kind == TokenKind::ADDRESS || k.surname || k.given_name;
    units.push_back({i, k.morae, strong});
  }
  // Short units join a neighbour: the one before, or at the start the one after.
  std::vector<Unit> merged;
  for (size_t u = 0; u < units.size(); ++u) {
    Unit cur = units[u];
    bool short_unit = !cur.strong && cur.morae < COMPOUND_UNIT_MORAE;
    if (short_unit && !merged.empty() && !(t[cur.first].given_name)) {
      merged.back().morae += cur.morae;
      continue;
    }
    // The unit before was short and first: this one takes it in, unless
    // this one is a number, which stands apart from the words before it
    // (午後 3時).
    bool number = t[cur.first].kind == TokenKind::NUMBER;
    if (!merged.empty() && !merged.back().strong && merged.back().morae < COMPOUND_UNIT_MORAE && !number) {
      merged.back().morae += cur.morae;
      merged.back().strong = merged.back().strong || cur.strong;
      continue;
    }
    merged.push_back(cur);
  }
  for (size_t u = 1; u < merged.size(); ++u) (*blank)[merged[u].first] = true;
}

}  // namespace

void word_blanks(const std::vector<Token>& t, std::vector<bool>* out) {
  std::vector<bool>& blank = *out;
  blank.assign(t.size(), false);
  size_t run_start = 0;
  for (size_t i = 1; i <= t.size(); ++i) {
    bool in_run = i < t.size() && compound_pair(t[i - 1], t[i]);
    if (in_run) continue;
    if (i - run_start > 1) split_compound(t, run_start, i, &blank);
    if (i < t.size()) blank[i] = blank_between(t, i);
    run_start = i;
  }
}
