// How a morpheme reads where it stands, beyond the analyser's reading:
//   - a rendaku form (UniDic's 濁音形 or 半濁音形: 川 ガワ) is what a word
//     takes inside a compound; where the word starts a braille word (after
//     a particle, a verb, a mark, a blank of print) it is written plain
//     (川を渡る カワヲ ワタル), since nothing before it voices it;
//   - 日 after a Sino-Japanese noun of its own compound is the voiced ビ of
//     誕生日, 記念日, 日曜日, which the analyser reads ヒ as if alone; 口
//     after a noun is the グチ of 非常口 and 改札口;
//   - 降 after 雨 or 雪 and a particle is the verb 降る (雨は降りそうにない
//     アメワ フリソーニ ナイ), which the analyser may take for 降りる;
//   - 何, which the analyser always reads ナン, is ナニ before the particles
//     that take it so (何を, 何が, 何も, 何か) and stays ナン before the rest
//     (何の, 何だ, 何で) and before counters (何人).
//
// Owns no state. Calls utf8_text.
#pragma once

#include <string>
#include <vector>

#include "translate/tokens.h"

// True when a word after token before (nullptr: the line's start) begins a
// braille word of its own rather than continuing a compound.
bool starts_word(const Token* before, bool print_blank);

// Adjusts the braille kana of m (code points, as braille_kana gave them)
// for its place: tokens are the line's tokens before it, after the
// morpheme after it, if any.
void reading_in_place(const Morpheme& m, const std::vector<Token>& tokens, bool print_blank, const Morpheme* after,
                      std::u32string* kana);
