// Readings in place (see word_readings.h).
#include "translate/word_readings.h"

#include "translate/utf8_text.h"

namespace {

// The plain kana of a voiced or semi-voiced one (ガ カ, パ ハ), or 0.
char32_t plain_kana(char32_t k) {
  static constexpr std::u32string_view VOICED = U"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ";
  static constexpr std::u32string_view PLAIN = U"カキクケコサシスセソタチツテトハヒフヘホハヒフヘホ";
  size_t i = VOICED.find(k);
  return i == std::u32string_view::npos ? 0 : PLAIN[i];
}

// A rendaku form read from kanji; where print spells the kana, its voicing
// is the print's own.
bool rendaku_form(const Morpheme& m) {
  if (m.iform != "濁音形" && m.iform != "半濁音形") return false;
  size_t i = 0;
  return !m.surface.empty() && is_kanji(next_code_point(m.surface, &i));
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
      return !(before->role == Role::NOUN || before->role == Role::PREFIX || before->role == Role::SUFFIX ||
               before->role == Role::ADJ_NOUN);
    default:
      return true;
  }
}

void reading_in_place(const Morpheme& m, const Token* before, bool print_blank, std::u32string* kana) {
  if (kana->empty()) return;
  if (rendaku_form(m) && starts_word(before, print_blank)) {
    if (char32_t plain = plain_kana((*kana)[0])) (*kana)[0] = plain;
    return;
  }
  bool after_noun = before && !print_blank && before->kind == TokenKind::WORD &&
                    (before->role == Role::NOUN || before->role == Role::ADJ_NOUN);
  if (!after_noun) return;
  if (m.surface == "日" && *kana == U"ヒ" && before->m->goshu == "漢") (*kana)[0] = U'ビ';
  // 口 as a way in or out: 非常口, 改札口.
  if (m.surface == "口" && *kana == U"クチ") (*kana)[0] = U'グ';
}
