// zodimkd: builds zodi.dic and zodikey.dic from the text sources zodi.da1,
// zodi.da2 and zodi.ke1, in three passes (cell table, pair table, key
// table). The line readers are pure functions so that tests and fuzzers
// call them directly; the passes stream from a source FILE* to a result
// FILE*.
//
// Owns no state. Invariants: the cell table written is exactly 64 entries
// (256 bytes); the key file is exactly 64 records (192 bytes); counts are
// of accepted lines (they may exceed 64, telling that lines were dropped).
// Calls common/dictionary_files and stdio; main.cpp prints through
// platform/console_out.
#pragma once

#include "common/dictionary_files.h"

#include <cstdint>
#include <cstdio>

// Sources are read in pieces of at most SOURCE_LINE_CAP - 1 bytes, each
// ending at its LF (as fgets reads them).
constexpr int SOURCE_LINE_CAP = 1024;

constexpr int DA1_LINE_LENGTH = 9;  // 6 pattern digits, 1 character, 2-byte form
constexpr int DA2_LINE_LENGTH = 9;  // 4 bytes, separator, 4 bytes
constexpr int KE1_LINE_MAX = 9;     // key and 8 dot digits

// Result codes of the passes.
constexpr int BUILD_OK = 0;
constexpr int BUILD_WRITE_FAILED = -1;
constexpr int BUILD_READ_FAILED = -2;

// Reads the next piece of a source into line (SOURCE_LINE_CAP bytes) and
// cuts it at its first CR, LF or NUL. Returns its length, or -1 at the end.
int read_source_line(FILE* f, char* line);

// The accepted forms. Each returns true and fills out when the line (of
// len bytes after the cut) is accepted, false when it is skipped.
bool parse_cell_line(const char* line, int len, CellEntry* out);
bool parse_pair_line(const char* line, int len, PairEntry* out);
bool parse_key_line(const char* line, int len, KeyEntry* out);

// The passes. *accepted counts the accepted lines.
// Pass 1: the first 64 accepted entries, padded with empty ones to 64.
[[nodiscard]] int build_cell_table(FILE* da1, FILE* dic, long* accepted);
// Pass 2: every accepted pair, then the 8-byte zero terminator.
[[nodiscard]] int build_pair_table(FILE* da2, FILE* dic, long* accepted);
// Pass 3: the first 64 accepted records, padded with zero records to 64.
[[nodiscard]] int build_key_table(FILE* ke1, FILE* keydic, long* accepted);

// Lines of a source whose patterns are not in ascending order: the line
// number (from 1) of the first such accepted line, or 0 when in order.
// Used for a warning only; the table is written as the source stands.
long first_unordered_cell_line(FILE* da1);
