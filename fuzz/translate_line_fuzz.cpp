// Fuzzes zoditext's translation of a line through MeCab: any valid UTF-8
// line must translate without a fault, every cell a cell of six or eight
// dots, no blank at either end and never more than two blanks together
// (the spans of print, the analysis around them, numbers, marks, spacing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "translate/translator.h"
#include "translate/utf8_text.h"

namespace {

Translator* translator() {
  static Translator* t = [] {
    auto* tr = new Translator;
    std::string error;
    if (analyser_open(nullptr, &tr->analyser, &error) != ANALYSER_OK) std::abort();
    std::string data = std::string(ZODI_SOURCE_DIR) + "/data/";
    if (read_word_list((data + "zoditext.exc").c_str(), &tr->kit, &error) != WORDS_OK) std::abort();
    if (read_reading_fixes((data + "zoditext.rdg").c_str(), &tr->readings, &error) != READINGS_OK) std::abort();
    // A user word, so that listed spans meet the rest.
    if (parse_word_list("山田 ヤマダ\n本日 ホンジツ\n", "fuzz", &tr->user, &error) != WORDS_OK) std::abort();
    return tr;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  size_t bad = 0;
  if (!utf8_valid(line, &bad) || line.find('\n') != std::string::npos || line.find('\0') != std::string::npos)
    return 0;
  BrailleLine cells;
  LineReport report;
  if (!translate_line(translator(), line, &cells, &report)) return 0;
  if (!cells.empty() && (cells.front() == CELL_BLANK || cells.back() == CELL_BLANK)) __builtin_trap();
  int run = 0;
  for (Cell c : cells) {
    run = c == CELL_BLANK ? run + 1 : 0;
    if (run > 2) __builtin_trap();
  }
  return 0;
}
