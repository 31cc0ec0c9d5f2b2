// The kit's kanji dictionary (zodikan.dic) as zoditext reads it, for the
// option that writes kanji as their eight-dot groups: lines of a kanji in
// Shift-JIS, its one to three cells as CellCode text, CR LF. The first line
// for a kanji wins, as in the editor.
//
// State owned: the table of one KanjiGroups. Calls platform/file,
// platform/sjis_decode and braille_cells.
#pragma once

#include <string>
#include <unordered_map>

#include "translate/braille_cells.h"

struct KanjiGroups {
  std::unordered_map<char32_t, BrailleLine> cells;
};

constexpr int KANJI_OK = 0;
constexpr int KANJI_MISSING = -1;  // the file cannot be read

[[nodiscard]] int read_kanji_groups(const char* path, KanjiGroups* out);
// Parses the bytes of such a file; lines it cannot use are skipped.
void parse_kanji_groups(const std::string& bytes, KanjiGroups* out);
