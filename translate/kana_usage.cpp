// Braille kana usage (see kana_usage.h).
#include "translate/kana_usage.h"

#include <vector>

#include "translate/utf8_text.h"

namespace {

// Kana whose vowel is u or o, for the long-vowel rule.
bool u_or_o_row(char32_t k) {
  static const std::u32string U_O =
      U"ウクスツヌフムユルグズヅブプヴオコソトノホモヨロヲゴゾドボポュョゥォ";
  return U_O.find(k) != std::u32string::npos;
}

std::string to_utf8(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t c : cps) append_utf8(c, &out);
  return out;
}

}  // namespace

std::string katakana_of(const std::string& text) {
  std::vector<char32_t> cps = code_points(text);
  for (char32_t& c : cps)
    if (c >= 0x3041 && c <= 0x3096) c += 0x60;
  return to_utf8(cps);
}

std::string braille_kana(const Morpheme& m) {
  std::string source = m.kana.empty() ? katakana_of(m.surface) : m.kana;
  std::vector<char32_t> kana = code_points(source);
  std::vector<char32_t> pron = code_points(m.pron);
  bool aligned = pron.size() == kana.size();
  bool verb = m.pos[0] == "動詞";
  // Words printed in katakana (loanwords) are written as they are spelled.
  bool katakana_word = !m.surface.empty();
  for (char32_t c : code_points(m.surface))
    if (!is_katakana(c)) katakana_word = false;
  if (katakana_word) return m.kana.empty() ? m.surface : m.kana;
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
  return to_utf8(kana);
}
