// Cells back to kana, for readable failures (see braille_reading.h).
#include "tests/translate/braille_reading.h"

#include <map>

namespace translate_test {

namespace {

// Builds the reverse table once, by running katakana_cells over plain kana and keying each on its
// first cell. Voiced kana are not listed, since read_back shows their sign as a mark of its own.
// Every kana listed must give at least one cell, or c[0] reads past the end.
const std::map<Cell, const char*>& kana() {
  static const std::map<Cell, const char*> m = [] {
    std::map<Cell, const char*> k;
    const char* all[] = {"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ",
                         "タ", "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ",
                         "マ", "ミ", "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ", "ヲ",
                         "ン", "ッ", "ー"};
    for (const char* s : all) {
      BrailleLine c;
      katakana_cells(s, &c);
      k[c[0]] = s;
    }
    return k;
  }();
  return m;
}

}  // namespace

std::string read_back(const BrailleLine& cells) {
  // Consulted only after kana(), so a cell found in both tables reads as the kana.
  static const std::map<Cell, const char*> signs = {
      {dots(5), "゛"},    {dots(6), "゜"},       {dots(4), "＾"},      {dots(4, 5), "゛＾"},
      {dots(4, 6), "゜＾"}, {dots(2, 6), "＜"},   {dots(2, 5, 6), "。"}, {dots(4, 5, 6), "▼"},
      {dots(5, 6), "、"},  {dots(3, 6), "「"},    {dots(2, 3, 5, 6), "（"}, {dots(2, 3, 5), "！"},
      {dots(3, 4, 5, 6), "＃"}, {dots(2, 3, 6), "《"}, {dots(3, 5, 6), "ン"}, {dots(2, 3), "ヰ"}, {dots(3, 5), "ヲ"}};
  std::string out;
  bool number = false, letters = false;
  for (Cell c : cells) {
    if (c == CELL_BLANK) {
      out += "_";
      number = letters = false;
      continue;
    }
    // Tested before the modes, so such a cell leaves a number or a run of letters open.
    if (c & (CELL_DOT7 | CELL_DOT8)) {
      out += "[k]";
      continue;
    }
    if (c == NUMBER_SIGN) {
      out += "#";
      number = true;
      continue;
    }
    // A cell that is no digit or point ends the number and is then read again below: the cells of
    // 1ニチ give "#1ニチ", with ニ closing the number.
    if (number) {
      const char* digits = "0123456789";
      bool found = false;
      for (int d = 0; d < 10; ++d)
        if (digit_cell(d) == c) {
          out += digits[d];
          found = true;
        }
      if (c == DECIMAL_POINT) out += ".", found = true;
      if (c == THOUSANDS_POINT) out += ",", found = true;
      if (found) continue;
      number = false;
    }
    // Inside letters this sign opens nothing; unless it matches there, it ends the run and is
    // looked up as kana or a mark.
    if (c == LETTER_SIGN && !letters) {
      out += "$";
      letters = true;
      continue;
    }
    if (letters) {
      bool found = false;
      for (char l = 'a'; l <= 'z'; ++l)
        if (letter_cell(l) == c) out += l, found = true;
      if (c == CAPITAL_SIGN) out += "^", found = true;
      if (found) continue;
      letters = false;
    }
    auto k = kana().find(c);
    if (k != kana().end()) {
      out += k->second;
      continue;
    }
    auto s = signs.find(c);
    if (s != signs.end()) {
      out += s->second;
      continue;
    }
    // An unknown cell still leaves a trace, so it cannot vanish from a failure message.
    out += "?";
  }
  return out;
}

}  // namespace translate_test
