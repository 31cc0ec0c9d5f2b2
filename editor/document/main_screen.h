// The main edit screen (mode 2): shows the current line of the working copy
// on row 3 and on the braille display, and turns keys from the PC keyboard
// and the device into commands: moves through lines, pages, words,
// bookmarks and the whole document; line breaks, page breaks and blank
// cells (put_unit); deletions (delete_unit); block marks and block copy
// (copy_block); automatic advance; the page view; the position report.
// Typing cells is cell entry's work: every cell key and every edit made
// here hands over to it (mode 3).
//
// State owned here: auto_advance (reset by reset_main_screen). The block
// marks are cell entry's (both screens keep them valid), compact_display is
// the line display's.
// Invariants: between commands the working copy's position is line_start
// and line_buffer holds the line that starts there, as in the file; the
// scratch file is empty between commands.
// Calls: the chord machine (map_key, pending_dots), the line edits (the
// block marks), the edit screens' helpers, the shared
// editor state, keyboard, configuration, messages, the position model, the
// line display, the status line, the braille output, the device keys and
// the serial driver (serial_rx_count).
#pragma once

#include <cstdint>

extern int16_t auto_advance;  // 1 while the screen moves down by itself

void reset_main_screen();

// The screen, run by the mode loop while ProgramMode is MODE_EDIT.
void main_edit_screen();

// The keys of the main screen as commands: "," and "0" go to cell entry,
// "+" is a blank cell, "." appends at the end of the document (cell entry
// there), "-" is Del, the home-row keys F D S J K L are the digits 1 to 6.
// Takes an upper-case character; may set ext_key, ProgramMode and the
// position (for "."). Returns the command character (0 when consumed).
uint8_t main_key_map(uint8_t key);

// Inserts (or, in overwrite mode, writes over a cell) one unit at offset:
// CHAR_CR a line break, CHAR_LF a page break, " " a blank cell; at is the
// character now at the offset. 0 done, 1 refused (read-only, or the line
// would grow beyond LINE_CELL_CAP cells) with a message shown.
int put_unit(int32_t offset, uint8_t unit, char at);

// kind: the first character of the unit at offset (0: none), or
// DELETE_WHOLE_LINE for the current line (offset is then line_start).
// 0 when something was deleted, 1 when not.
constexpr int DELETE_WHOLE_LINE = 1;
int delete_unit(int32_t offset, int kind);

// Inserts a copy of the marked lines before the current line.
void copy_block();
