// The display form of a cell from the CellTable (the first 256 bytes of the
// loaded zodi.dic): cell_to_text, a cell's two-byte form on the screen. (The
// device byte of a cell, cell_to_dots, is a pure function of the table in
// common/document_file.)
//
// State owned here: cell_form, the result of the last cell_to_text.
// Invariants: cell_form always holds exactly two bytes and a NUL; a cell
// character with no CellTable entry gives CELL_FORM_MISSING, so every cell
// keeps its two display bytes.
// Calls: the shared editor state (cell_table), common/document_file
// (find_cell_entry).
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
