// The edits cell entry makes: a typed cell, blank cell, line break or page
// break put in at the cursor, a cell or a break deleted (a join), the whole
// line deleted, each straight into the document through the position
// model (edit_document), so that every typed cell is in the working copy's
// journal before the next key is read; the search pattern's own edits; and
// the moves to the next and the previous line.
//
// State: none (the document and its marks are the position model's).
// Invariants while cell entry runs (cell_entry_check tests them): the
// position model's (line_buffer is the current line as the document holds
// it, 0 <= cursor_col <= line_cells), and search_pattern holds at most
// PATTERN_CELL_CAP cells. A line typed or joined to more than LINE_CELL_CAP
// cells is refused; a longer line written by another program is shown,
// moved over and edited, and grows no further.
// Calls: the shared editor state (read_only, search_pattern), configuration,
// messages, the position model, the current line, the per-cell forms
// (cell_to_text), the status line (message_pending), the chord machine
// (entered_cell, pending_break), the edit screens' helpers, and in the
// checked builds the console (the terminal restored before a broken
// invariant stops the program).
#pragma once

#include <cstdint>

void reset_line_edit();

// The unit under the cursor of the current line: a cell (two bytes, or one
// for the half cell of a line of an odd length), a line break (CR LF, or a
// lone LF), a page break (FF and its second byte), or a lone CR in a line
// (one byte; what follows it stays). bytes is 0 at the end of the last line.
struct CursorUnit {
  char first;   // its first byte (0: none)
  int bytes;
  bool is_break;
};
CursorUnit unit_under_cursor();

// A join of the next line onto the current one at the cursor would make it
// longer than LINE_CELL_CAP cells (a join that adds no cell is always taken).
bool joined_line_too_long();

// Puts entered_cell and pending_break into the document at the cursor.
// Returns 0, or 1 when refused (read-only, or the line would grow beyond
// LINE_CELL_CAP) with a message shown.
int insert_in_line();

// The same for the search pattern.
int insert_in_pattern();

// Deletes the unit under the cursor (key SCAN_DEL or CHAR_BACKSPACE) or the
// whole line (SCAN_CTRL_DEL). 0 when something was deleted, 1 when not.
int delete_in_line(uint8_t key);

// The current line at the position (cell entry's start and its return from
// a move up).
void load_line();

// Kept for the screen's way out: every edit is in the document already.
bool write_line_back();

// Down: the next line, the column kept. 0, or 1 on the last line (message
// shown).
int move_line_down();

// Up: to the previous line, at its end when the cursor left this line by
// Left (cursor_col -1), else at its start.
void move_line_up();

// Tests the invariants above (for tests): 0 when they hold, else the
// number of the first that fails.
int cell_entry_check();

// Between two commands of an edit screen: in a build that checks its
// invariants (the sanitizer and fuzzing builds) the position's, or cell
// entry's when in_cell_entry, are tested, and a broken one ends the program
// at once with its code on standard error, before a wrong byte can reach
// the document; in other builds nothing.
void check_between_commands(bool in_cell_entry);
