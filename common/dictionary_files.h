// The two dictionary files every program shares: zodi.dic (CellTable, then
// PairTable, then an 8-byte zero terminator) and zodikey.dic (64 KeyEntry
// records of 3 bytes). Readers load a file whole into a fixed area, as the
// programs always have, and hand out plain records parsed from it.
//
// Owns no state. Invariants of a parsed CellDictionary: cells holds exactly
// 64 entries (missing bytes read as zero); pairs.count entries precede the
// first entry whose byte 0 is 0, and never more than PAIR_TABLE_CAP.
// Calls stdio only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/result_codes.h"

constexpr int CELL_TABLE_ENTRIES = 64;
constexpr int CELL_ENTRY_BYTES = 4;
constexpr int CELL_TABLE_BYTES = CELL_TABLE_ENTRIES * CELL_ENTRY_BYTES;  // 256
constexpr int PAIR_ENTRY_BYTES = 8;
// Every program can hold a zodi.dic of at most this many bytes.
constexpr int CELL_DICT_FILE_MAX = 1023;
// Fixed areas of the readers (a terminating zero byte is stored behind the file).
constexpr size_t CELL_DICT_AREA_EDITOR = 1280;
constexpr size_t CELL_DICT_AREA_CONVERTER = 1024;
constexpr size_t KEY_DICT_AREA = 1024;
// Pair entries the largest area can hold.
constexpr int PAIR_TABLE_CAP = static_cast<int>((CELL_DICT_AREA_EDITOR - 1 - CELL_TABLE_BYTES) / PAIR_ENTRY_BYTES);
constexpr int KEY_ENTRIES = 64;
constexpr int KEY_ENTRY_BYTES = 3;
constexpr int KEY_DICT_BYTES = KEY_ENTRIES * KEY_ENTRY_BYTES;  // 192

// KeyEntry kinds.
constexpr uint8_t KEY_KIND_CHAR = 0;  // value is a character the key stands for
constexpr uint8_t KEY_KIND_DOTS = 1;  // value is the DotByte the key types

// Result codes: DICT_* in the one list (common/result_codes.h).

// One CellTable entry, in file order of its bytes.
struct CellEntry {
  uint8_t pattern;     // six-dot pattern 0-63 (bit k = dot k+1)
  uint8_t character;   // the CellCode first character of this cell
  uint8_t display[2];  // two-byte Shift-JIS display form
};

struct CellTable {
  CellEntry entries[CELL_TABLE_ENTRIES];
};

struct PairEntry {
  uint8_t pattern[4];      // display text to find (two two-byte characters)
  uint8_t replacement[4];  // what replaces it
};

struct PairTable {
  PairEntry entries[PAIR_TABLE_CAP];
  int count;
};

struct CellDictionary {
  CellTable cells;
  PairTable pairs;
  size_t loaded;  // bytes of the file loaded into the area
};

struct KeyEntry {
  uint8_t key;    // the character the PC keyboard delivers; 0 ends the list
  uint8_t value;  // a character (kind 0) or a DotByte (kind 1)
  uint8_t kind;
};

struct KeyTable {
  KeyEntry entries[KEY_ENTRIES];
  int count;  // records before the first one whose key is 0
};

// Parses the bytes of a zodi.dic.
void parse_cell_dictionary(const uint8_t* bytes, size_t n, CellDictionary* out);
// Loads a zodi.dic into an area of area_cap bytes (at most area_cap - 1 file
// bytes) and parses it. DICT_TOO_LONG when the file had more bytes.
[[nodiscard]] int read_cell_dictionary(FILE* f, size_t area_cap, CellDictionary* out);

void parse_key_dictionary(const uint8_t* bytes, size_t n, KeyTable* out);
// Loads a zodikey.dic into the editor's 1024-byte area; the first 64 records count.
[[nodiscard]] int read_key_dictionary(FILE* f, KeyTable* out);
// The first of the listed records for key, or nullptr.
const KeyEntry* find_key_entry(const KeyTable* keys, uint8_t key);
