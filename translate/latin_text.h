// Latin letters in Japanese braille:
//   - a word: the letter sign (dots 5 6), then its letters; dot 6 before a
//     capital, twice before a word all in capitals (NHK); digits inside it
//     take the number sign;
//   - a phrase of several words: inside the foreign quotation marks (dots
//     2 3 6 ... 3 5 6), words apart, capitals marked, no letter sign, its
//     punctuation as in English braille;
//   - a URL or mail address: inside the same marks, in information-
//     processing braille, every character of it as it stands.
//
// Owns no state. Calls braille_cells and utf8_text.
#pragma once

#include <string>

#include "translate/braille_cells.h"

void latin_word_cells(const std::string& word, BrailleLine* out);
void latin_phrase_cells(const std::string& phrase, BrailleLine* out);
void address_cells(const std::string& address, BrailleLine* out);
