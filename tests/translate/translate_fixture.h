// A translator for tests: MeCab with the system's UniDic and the kit's word
// list, set up once per test binary.
#pragma once

#include <string>

#include "translate/translator.h"

namespace translate_test {

// The shared translator (the kit's word list loaded, no user dictionary).
Translator* translator();

// Print to Unicode braille through the translator.
std::string braille_of(const std::string& print);

// A braille writing (kana, blanks, digits, letters, marks, cells) as
// Unicode braille; empty when the writing holds a character with no cells.
std::string writing(const std::string& text);

}  // namespace translate_test
