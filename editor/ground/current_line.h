// The current line: the line the edit screens work on, which the line
// display shows and the device window sends, held as its cells and its
// break in line_buffer, with its cell count and the cursor column. The
// position model reads lines into it and says where in the working copy it
// stands.
//
// State owned here: line_buffer, line_cells, cursor_col (reset by
// reset_current_line).
// Invariants: line_buffer is NUL-terminated within line_buffer_cap, which is
// at least LINE_BUFFER_CAP (it grows for a line longer than 510 cells, which
// other programs may write and the editor shows and edits; typing stops at
// 510 cells); between the commands of a screen 0 <= cursor_col <=
// line_cells (position_check and cell_entry_check test it).
// Calls: nothing.
#pragma once

#include <cstdint>

constexpr int LINE_BUFFER_CAP = 1024;  // 510 cells, a break and the NUL: the least room

extern char* line_buffer;         // the current line, its break, NUL
extern int32_t line_buffer_cap;   // bytes of room in line_buffer
extern int32_t line_cells;        // cells in the current line
extern int32_t cursor_col;        // cursor cell column, 0..line_cells

void reset_current_line();

// Room for a line of length bytes and its NUL (the line's content may be
// lost: the caller fills it next). false when memory ran out (the room
// stays as it was).
[[nodiscard]] bool line_buffer_room(int64_t length);

// Cells at the start of a line text (bytes before the first byte below 0x20,
// halved).
int count_cells(const char* text);
