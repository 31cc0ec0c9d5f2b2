// Braille kana usage (see kana_usage.h).
#include "translate/kana_usage.h"

#include "translate/utf8_text.h"

namespace {

// Kana whose vowel is u or o, for the long-vowel rule.
bool u_or_o_row(char32_t k) {
  static constexpr std::u32string_view U_O =
      U"ウクスツヌフムユルグズヅブプヴオコソトノホモヨロヲゴゾドボポュョゥォ";
  return U_O.find(k) != std::u32string_view::npos;
}

char32_t katakana(char32_t c) { return c >= 0x3041 && c <= 0x3096 ? c + 0x60 : c; }

bool all_katakana(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size();)
    if (!is_katakana(next_code_point(s, &i))) return false;
  return true;
}

// The pronunciation as code points, when it has as many as the spelling.
constexpr size_t PRON_MAX = 48;

}  // namespace

void braille_kana(const Morpheme& m, std::u32string* out) {
  out->clear();
  // Words printed in katakana (loanwords) are written as they are spelled.
  if (all_katakana(m.surface)) {
    append_code_points(m.kana.empty() ? m.surface : m.kana, out);
    return;
  }
  append_code_points(m.kana.empty() ? m.surface : m.kana, out);
  std::u32string& kana = *out;
  for (char32_t& c : kana) c = katakana(c);
  char32_t pron[PRON_MAX];
  size_t pron_n = 0;
  bool aligned = true;
  for (size_t i = 0; i < m.pron.size();) {
    if (pron_n == PRON_MAX) {
      aligned = false;
      break;
    }
    pron[pron_n++] = next_code_point(m.pron, &i);
  }
  aligned = aligned && pron_n == kana.size();
  bool verb = m.pos[0] == "動詞";
  for (size_t i = 0; i < kana.size(); ++i) {
    char32_t k = kana[i];
    if (aligned) {
      // Particles read as pronounced: ハ as ワ, ヘ as エ.
      if ((k == U'ハ' && pron[i] == U'ワ') || (k == U'ヘ' && pron[i] == U'エ')) kana[i] = pron[i];
    }
    // The ウ of 行こう comes as a morpheme of its own, pronounced long.
    if (k == U'ウ' && i == 0 && aligned && pron[0] == U'ー') kana[i] = U'ー';
    if (k == U'ウ' && i > 0 && u_or_o_row(kana[i - 1])) {
      bool long_sound = aligned ? pron[i] == U'ー' : true;
      bool verb_ending = verb && i + 1 == kana.size() && m.cform.rfind("意志推量形", 0) != 0;
      if (long_sound && !verb_ending) kana[i] = U'ー';
    }
  }
}
