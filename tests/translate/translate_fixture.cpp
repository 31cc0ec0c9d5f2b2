// The tests' translator (see translate_fixture.h).
#include "tests/translate/translate_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace translate_test {

// Set up on the first call and never freed, so all tests in the binary share one analyser and its
// word lists. A part that fails to load aborts the whole binary with a message, so no test runs on
// a half-filled translator.
Translator* translator() {
  static Translator* t = [] {
    auto* tr = new Translator;
    std::string error;
    if (analyser_open(nullptr, &tr->analyser, &error) != ANALYSER_OK) {
      std::fprintf(stderr, "MeCab with UniDic is needed (tools/setup.sh installs it): %s\n", error.c_str());
      std::abort();
    }
    std::string kit = std::string(ZODI_KIT_DIR) + "/zoditext.exc";
    if (read_word_list(kit.c_str(), &tr->kit, &error) != WORDS_OK) {
      std::fprintf(stderr, "the kit's word list: %s\n", error.c_str());
      std::abort();
    }
    std::string readings = std::string(ZODI_KIT_DIR) + "/zoditext.rdg";
    if (read_reading_fixes(readings.c_str(), &tr->readings, &error) != READINGS_OK) {
      std::fprintf(stderr, "the kit's reading fixes: %s\n", error.c_str());
      std::abort();
    }
    return tr;
  }();
  return t;
}

// A failure comes back as text that no braille equals, so the caller's comparison fails and shows
// why.
std::string braille_of(const std::string& print) {
  BrailleLine cells;
  LineReport report;
  if (!translate_line(translator(), print, &cells, &report)) return "(analyser failed)";
  return unicode_braille(cells);
}

// Does not call translator(), so expected cells need no analyser.
std::string writing(const std::string& text) {
  BrailleLine cells;
  if (!writing_cells(text, &cells)) return std::string();
  return unicode_braille(cells);
}

}  // namespace translate_test
