// The line display: translates the cells of line_buffer into Shift-JIS text
// (display_text) and prints it on one screen row, redrawing only from the
// first changed unit. The translation is the CellTable form of each cell,
// then kanji for groups of 8-dot cells, then the context rules (letter sign,
// foreign-language quotation, number sign), the PairTable replacements,
// bracket pairing and, when compact_display is on, compaction.
//
// State owned here: display_text (the last translated line, two bytes per
// cell before compaction), last_shown_text (the text printed last, on
// whatever row) and the window of row 3 (its first cell). The open-quotation
// state it keeps from line to line, foreign_run, is shared state
// (editor_state.h): F9 and F10 change it from any screen.
// Invariants: display_text and last_shown_text are NUL-terminated within
// display_text_cap, which grows with the line (DISPLAY_TEXT_CAP at least);
// before compaction display_text has exactly two bytes per
// cell of the line, so a cell's unit is at byte 2 x cell.
// Calls: the per-cell forms (cell_to_text), the kanji dictionary
// (find_kanji), the device window (refresh_braille), the current line
// (line_buffer, cursor_col), configuration (kanji_lookup, latin_letters,
// show_text, device_on), the shared editor state (cell_dictionary) and
// the screen writer (screen_print).
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/display/cell_forms.h"
#include "editor/display/screen_writer.h"

constexpr int DISPLAY_TEXT_CAP = 1024;  // the room both texts start with

extern char* display_text;
extern char* last_shown_text;
extern int32_t display_text_cap;  // bytes of room in each of the two texts
extern int16_t compact_display;  // nonzero: blank units removed, marks as full-width spaces

// Translates line_buffer into display_text (every step but the redraw).
// Returns L, the byte length before compaction (two per cell). The texts
// grow to hold a line of any length; where room cannot be had, as many
// cells as fit are translated.
int translate_line();

// The row of the current line.
constexpr int16_t CURRENT_LINE_ROW = 3;

// Translates line_buffer and shows it on the row, from start_cell (a negative
// value counts as 0) or from the first unit that differs from the text shown
// last, whichever is earlier; the whole row when compact_display is on. Also
// refreshes the device's display for cursor_col. With show_text 0 while the
// device is used, the row is blanked instead.
// A row holds 40 cells. On row 3 a longer line shows the window of 40 cells
// that holds cursor_col (window_start), drawn whole whenever the window
// moves; other rows show their first 40 cells. Nothing is written past the
// row's 80th column, so no line runs on into the next row.
void show_line(int16_t row, int32_t start_cell);

// The first cell of the window that holds cell column col: 0 for the first
// 40 cells, then in steps of 20 cells, so that the cursor cell is always on
// the row with at least 20 cells before it. Always 0 in the compact display.
int32_t window_start(int32_t col);

// The first cell of the window row 3 shows now, and the screen column (from
// 1) of cell col there.
int32_t shown_window_start();
int32_t screen_column(int32_t col);

// Puts display_text, last_shown_text, compact_display and the window back to
// their initial values (for tests).
void reset_line_display();
