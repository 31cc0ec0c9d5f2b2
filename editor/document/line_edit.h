// The line cell entry edits: the current line held in memory (line_buffer)
// while the lines after it stay in the working copy until an edit changes
// the line's length, then wait parked in the scratch file; the edits of the
// line and of the search pattern; the moves to the next and the previous
// line with the line written back; and the marked block, which every edit
// of either screen keeps on line starts.
//
// State owned here (reset by reset_line_edit): where the lines after the
// current one are (parked or not, and from where), and block_start,
// block_end, the marked block of the main screen.
// Invariants while cell entry runs (cell_entry_check tests them):
//   - the lines before the current one are the working copy from 64 to
//     line_start; the current line is line_buffer; the lines after it are
//     the scratch file from its read position on, once an edit has changed
//     the line's length; until then (and always in read-only mode) they
//     are the working copy after the current line, and the scratch file is
//     empty;
//   - between commands the working copy's position is line_start; when the
//     screen returns it is at the cursor (line_start + 2 x cursor_col), so
//     that the next screen finds the line and the column there;
//   - line_buffer holds at most LINE_CELL_CAP cells and one break;
//   - search_pattern holds at most PATTERN_CELL_CAP cells;
//   - a block mark is 0 (cleared) or the offset of a line start.
// Calls: the shared editor state (work_file, scratch_file, read_only,
// search_pattern), configuration, messages, the position model (the splice
// primitives, locate_offset, read_line), the current line, the per-cell
// forms (cell_to_text), the status line (message_pending), the chord
// machine (entered_cell, pending_break), the edit screens' helpers and
// platform/file (file_copy_tail).
#pragma once

#include <cstdint>

extern int32_t block_start;    // first line of the marked block; 0 cleared
extern int32_t block_end;      // last line of the marked block; 0 cleared

void reset_line_edit();

// Puts entered_cell and pending_break into line_buffer at the cursor.
// Returns 0, or 1 when refused (read-only, or the line would grow beyond
// LINE_CELL_CAP) with a message shown.
int insert_in_line();

// The same for the search pattern.
int insert_in_pattern();

// Deletes the unit under the cursor (key SCAN_DEL or CHAR_BACKSPACE) or the
// whole line (SCAN_CTRL_DEL). 0 when something was deleted, 1 when not.
int delete_in_line(uint8_t key);

// The line at the working copy's position becomes line_buffer; the lines
// after it stay where they are until an edit parks them.
void load_line();

// Writes the current line and the parked lines back into the working copy
// (in read-only mode nothing was changed and nothing is written). false when
// a write failed (a full disk): the working copy is cut back to the line's
// start and the parked lines are parked again, as they were before, so that
// the line in the buffer and everything after it can be written once there
// is room.
bool write_line_back();

// Down: the current line goes to the working copy and the next line comes
// from the scratch file, or, while nothing is parked (always in read-only
// mode), from the working copy itself. 0, or 1 on the last line (message
// shown).
int move_line_down();

// Up (after the write-back): to the previous line, at its end when the
// cursor left this line by Left, else at its start.
void move_line_up();

// Block marks kept on line starts across edits. An insertion of length
// bytes at offset at moves every mark after it; a break inserted at a
// mark's own line start moves that mark too (the line moved down).
void move_marks_inserted(int32_t at, int32_t length, int is_break);
// A deletion of the bytes from..to moves the marks after it; a mark whose
// line was deleted or joined onto the line before is cleared (both marks).
void move_marks_deleted(int32_t from, int32_t to, int joins, int whole_line);

// Tests the invariants of the layout above (for tests): 0 when they hold,
// else the number of the first that fails.
int cell_entry_check();
