// Counters after numbers (助数詞): the kana of a counter depends on the
// number before it (一分 イップン, 二分 ニフン, 三本 サンボン, 一人 ヒトリ,
// 八日 ヨーカ), and braille writes the number in digits and the counter in
// the kana that reading gives (1プン, 2フン, 3ボン, 1リ, 8カ). The analyser
// often picks the wrong form when the number is in digits, so the forms
// come from this table by the number's last digit or its value; a count
// of thousands or of 万 takes the form of 三 (千本 センボン, 一万匹
// イチマンビキ), as its reading ends in ン.
//
// Owns no state. Calls numbers and utf8_text.
#pragma once

#include <string_view>

// The katakana of counter (its print, 分 or 本) after the number whose
// print is number (digits or kanji numerals); nullptr when the table has no
// rule for it (the analyser's reading then stands).
const char* counter_kana(std::string_view number, std::string_view counter);
