// The kanji dictionary: zodikan.dic holds one kanji per line, its two
// Shift-JIS bytes then its 1 to 3 cells as CellCode text, CR LF. find_kanji
// finds the group of 8-dot cells that starts at a cell (second character
// "1": one cell; "0": up to and including the next cell whose second
// character is "!") and gives the kanji of the first dictionary line whose
// cells equal the group. The dictionary is read once, in large blocks, into
// an index in memory; lines are taken as the 128-byte line reader takes them
// (a longer line is read in pieces of 127 bytes, each a line of its own;
// each cut at its first CR and first LF), so the index answers exactly as
// reading the file would.
//
// State owned here: the kanji index and kanji_result (the last result).
// Invariants: the index holds, for each key, the kanji of its first line in
// the file; if the file has more distinct keys than KANJI_INDEX_CAPACITY the
// index covers the file up to kanji_rest_offset and the rest is read on a
// miss, so the first line still wins.
// Calls: the shared editor state (kanji_file).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/result_codes.h"

constexpr int KANJI_RESULT_CAP = 16;        // the kanji, its padding spaces and the NUL
constexpr int KANJI_LINE_CAP = 128;         // the dictionary's line reader: 127 bytes a piece
constexpr int KANJI_GROUP_MAX = 6;          // bytes of the longest group: three cells
constexpr int KANJI_INDEX_CAPACITY = 16384; // distinct keys held in memory

extern char kanji_result[KANJI_RESULT_CAP];

// Result codes of load_kanji_dictionary: KANJI_DICT_* in the one list
// (common/result_codes.h).

// Reads the open dictionary file from its start and builds the index. Called
// once after the file is opened; find_kanji also calls it on first use for
// kanji_file. nullptr gives an empty dictionary.
[[nodiscard]] int load_kanji_dictionary(FILE* file);

// The group at p (a cell in a NUL-terminated cell string): returns its byte
// length n (2, 4 or 6) when the dictionary has it, with kanji_result holding
// the kanji and n - 2 spaces; else 0 and kanji_result empty.
int find_kanji(const char* p);

// Forgets the kanji index (for tests).
void reset_kanji_dictionary();
