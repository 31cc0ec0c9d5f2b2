// Numbers in braille: the number sign, then the digits as the cells of a
// to j; a comma between thousands as the 位取り点 (dot 3), a decimal point as
// dot 2. Kanji numerals that count or order are written in digits: 二十三
// is 23, 一九八五 is 1985, and the units 万, 億 and 兆 stay kana after their
// digits (三億五千万 is 3オク5000マン, each number with its own sign).
//
// Owns no state. Calls braille_cells and utf8_text.
#pragma once

#include <string>
#include <string_view>

#include "translate/braille_cells.h"

// True when every character of text is a numeral of print: Arabic digits
// (also full-width), the kanji numerals 〇 to 九 and 十 百 千, the units
// 万 億 兆 (not first), and "," or "." between digits.
bool is_number_text(std::string_view text);

// The digits of its last group ("二千二十三" gives "2023", "3,000" gives
// "3000"); empty when it ends in 万, 億 or 兆 or is no number.
std::string number_digits(std::string_view text);

// The cells of such a text. False when it is none.
bool number_cells(std::string_view text, BrailleLine* out);
