// Fuzzes zoditext's readers of outside bytes that need no analyser: the
// print text (UTF-8 and Shift-JIS decoding with the place of a bad byte),
// word lists (the user dictionary) with their braille writings, reading
// fixes, and the kanji groups file. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "translate/kanji_groups.h"
#include "translate/reading_fixes.h"
#include "translate/text_input.h"
#include "translate/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  switch (data[0] % 5) {
    case 0:
    case 1: {
      InputText in;
      if (decode_input(bytes, data[0] % 5 == 1, &in) == INPUT_INVALID && (in.bad_line < 1 || in.bad_column < 1))
        __builtin_trap();
      break;
    }
    case 2: {
      WordList list;
      if (parse_word_list(bytes, "fuzz", &list, &error) == WORDS_OK) {
        for (const WordEntry& e : list.entries)
          if (longest_match(list, e.print, 0) == nullptr) __builtin_trap();
      }
      break;
    }
    case 3: {
      ReadingFixes fixes;
      (void)parse_reading_fixes(bytes, "fuzz", &fixes, &error);
      break;
    }
    default: {
      KanjiGroups k;
      parse_kanji_groups(bytes, &k);
      break;
    }
  }
  return 0;
}
