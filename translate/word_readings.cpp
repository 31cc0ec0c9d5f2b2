// Readings in place (see word_readings.h).
#include "translate/word_readings.h"

#include "translate/utf8_text.h"

namespace {

// A rendaku form read from kanji; where print spells the kana, its voicing
// is the print's own.
bool rendaku_form(const Morpheme& m) {
  if (m.iform != "濁音形" && m.iform != "半濁音形") return false;
  size_t i = 0;
  return !m.surface.empty() && is_kanji(next_code_point(m.surface, &i));
}

// The particles after which 何 is read ナニ.
bool nani_particle(const Morpheme& p) {
  if (p.pos[0] != "助詞") return false;
  static constexpr std::string_view NANI[] = {"を", "が", "も", "か", "に", "は", "へ", "より", "から", "まで", "や"};
  for (std::string_view n : NANI)
    if (p.surface == n) return true;
  return false;
}

// 雨 or 雪 and a particle (が, は, も) right before.
bool after_weather(const std::vector<Token>& t) {
  if (t.size() < 2) return false;
  const Token& p = t[t.size() - 1];
  const Token& w = t[t.size() - 2];
  bool particle = p.role == Role::PARTICLE && (p.text == "が" || p.text == "は" || p.text == "も");
  return particle && w.kind == TokenKind::WORD && (w.text == "雨" || w.text == "雪" || w.text == "大雨" || w.text == "大雪");
}

}  // namespace

bool starts_word(const Token* before, bool print_blank) {
  if (!before || print_blank) return true;
  switch (before->kind) {
    case TokenKind::NUMBER:
    case TokenKind::LATIN:
    case TokenKind::LISTED:
      return false;
    case TokenKind::WORD:
      // A verb's stem before a noun makes a compound with it (読み癖).
      if (before->role == Role::VERB) return !before->m->cform.starts_with("連用形-一般");
      return !(before->role == Role::NOUN || before->role == Role::PREFIX || before->role == Role::SUFFIX ||
               before->role == Role::ADJ_NOUN);
    default:
      return true;
  }
}

void reading_in_place(const Morpheme& m, const std::vector<Token>& tokens, bool print_blank, const Morpheme* after,
                      std::u32string* kana) {
  if (kana->empty()) return;
  const Token* before = tokens.empty() ? nullptr : &tokens.back();
  if (m.surface.starts_with("降") && (*kana)[0] == U'オ' && after_weather(tokens)) {
    (*kana)[0] = U'フ';
    return;
  }
  if (m.surface == "何" && *kana == U"ナン" && after && nani_particle(*after)) {
    *kana = U"ナニ";
    return;
  }
  if (rendaku_form(m) && starts_word(before, print_blank)) {
    if (char32_t plain = unvoiced_kana((*kana)[0])) (*kana)[0] = plain;
    return;
  }
  bool after_noun = before && !print_blank && before->kind == TokenKind::WORD &&
                    (before->role == Role::NOUN || before->role == Role::ADJ_NOUN);
  if (!after_noun) return;
  if (m.surface == "日" && *kana == U"ヒ" && before->m->goshu == "漢") (*kana)[0] = U'ビ';
  // 口 as a way in or out: 非常口, 改札口.
  if (m.surface == "口" && *kana == U"クチ") (*kana)[0] = U'グ';
}
