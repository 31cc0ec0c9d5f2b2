// Kana usage of braille (点字仮名遣い): how a morpheme's reading is spelled
// in kana braille, from UniDic's spelling kana and pronunciation.
//
//   - Spelling follows 現代仮名遣い (UniDic's kana field), so ぢ and づ stay
//     ヂ and ヅ where the print spells them so (鼻血 ハナヂ, 続く ツヅク).
//   - The particles は and へ are written as pronounced, ワ and エ (also
//     where they end a greeting, こんにちは コンニチワ); を stays ヲ.
//   - A long vowel of the ウ and オ rows spelled with う is written with the
//     long-vowel sign (東京 トーキョー, 数字 スージ), except the う that ends a
//     verb (言う イウ, 縫う ヌウ), and only where it is pronounced long (子牛
//     コウシ keeps its ウ). Long vowels spelled with あ, い, え or お keep the
//     vowel (お母さん オカアサン, 大きい オオキイ, 先生 センセイ, いいえ イイエ).
//
// Owns no state. Calls utf8_text only.
#pragma once

#include <string>

#include "translate/analyser.h"

// The braille kana (katakana, as code points) of one morpheme, into out.
void braille_kana(const Morpheme& m, std::u32string* out);
