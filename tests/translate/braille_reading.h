// Reads cells back as kana text, for test failures that a person can read:
// the signs (number, letter, capital, voiced, contracted) are applied to the
// cells after them and marks shown as print marks. Not a translator: it
// only has to make a wrong cell easy to see.
#pragma once

#include <string>

#include "translate/braille_cells.h"

namespace translate_test {

std::string read_back(const BrailleLine& cells);

}  // namespace translate_test
