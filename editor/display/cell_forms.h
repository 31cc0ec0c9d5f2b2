// The two per-cell mappings from the CellTable (the first 256 bytes of the
// loaded zodi.dic): cell_to_text, a cell's two-byte display form, and
// cell_to_dots, a cell's dot pattern as the device byte of dot_layout.
//
// State owned here: cell_form, the result of the last cell_to_text.
// Invariants: cell_form always holds exactly two bytes and a NUL; a cell
// character with no CellTable entry gives CELL_FORM_MISSING on the screen and
// a blank cell to the device, so every cell keeps its two display bytes and
// its one device byte.
// Calls: the shared editor state (cell_dictionary), configuration
// (dot_layout).
#pragma once

#include <cstdint>

#include "common/dictionary_files.h"

constexpr int CELL_FORM_CAP = 3;           // two bytes and a NUL
// CELL_TABLE_ENTRIES (4 bytes each: pattern, character, display form) and
// CELL_TABLE_BYTES come with the dictionary format.

// The geta mark 〓 (Shift-JIS 81 AC): shown for a cell character that has no
// CellTable entry. It is not a blank, so compaction keeps it.
constexpr char CELL_FORM_MISSING[CELL_FORM_CAP] = {'\x81', '\xAC', '\0'};

extern char cell_form[CELL_FORM_CAP];

// The display form of the cell whose first character is c, in cell_form.
// A space with no entry shows as two spaces (the blank cell).
void cell_to_text(char c);

// The six-dot pattern (bit k = dot k + 1) of cell character c from the
// CellTable; a space is always the blank pattern 0. Returns -1 when c has no
// entry.
int cell_pattern(char c);

// The device byte of a six-dot pattern with dots 7 and 8, in the layout
// dot_layout selects (0: DotByte, else ColumnDotByte).
uint8_t dots_to_device_byte(int pattern, int dot7, int dot8, int dot_layout);

// The device byte of the cell at p in a NUL-terminated cell string; the
// cell's second character is removed from the string (the rest moves up one
// byte). A first character with no CellTable entry gives a blank cell (0).
// Dot 7 is bit 0 of the second character, dot 8 its high four bits being 3.
uint8_t cell_to_dots(char* p);

// Converts a whole cell string in place to device bytes (one per cell, up to
// the first character below 0x20); returns the number of cells converted.
int cells_to_dots(char* text);
