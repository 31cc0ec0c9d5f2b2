// What both edit screens (the main screen and cell entry) share: the
// longest line, the catalogue messages they show, and the small tests and
// helpers every command of either screen uses. The keys are the keyboard's
// (ground/keyboard.h: the plain codes and the one set of scan codes).
//
// State: none.
// Calls: the shared editor state (search_entry), configuration (device_on,
// device_keys), messages (show_message), the status line
// (message_pending), the device keys (device_event) and the serial driver
// (serial_rx_count).
#pragma once

#include <cstdint>

#include "editor/ground/keyboard.h"

// A line may hold 510 cells and its break: the 1,024-byte line_buffer with
// its NUL. Typing or joining that would go beyond it is refused.
constexpr int LINE_CELL_CAP = 510;
// The search pattern never exceeds 63 cells (128-byte field).
constexpr int PATTERN_CELL_CAP = 63;

// Catalogue messages of the two edit screens.
enum : int {
  MSG_EDIT_TITLE = 2,
  MSG_FIRST_LINE = 73,          // the cursor is at the start of the document
  MSG_BLOCK_START = 74,
  MSG_LAST_LINE = 75,           // the cursor is at the end of the document
  MSG_BLOCK_END = 76,
  MSG_COMPACT_ON = 77,
  MSG_COMPACT_OFF = 78,
  MSG_LINE_TOO_LONG = 79,       // longer than cells_per_line
  MSG_READ_ONLY_REFUSED = 158,  // an edit refused: the document is read-only
  MSG_LINE_DELETED = 83,
  MSG_PAGE_BREAK_DELETED = 84,
  MSG_LINE_BREAK_DELETED = 85,
  MSG_NEW_PAGE_LINE = 86,       // a line break began a new page
  MSG_NEW_LINE = 87,
  MSG_PAGE_BREAK_TYPED = 88,
  MSG_CELL_TYPED = 89,
  MSG_LAST_LINE_INPUT = 111,    // Down on the last line in cell entry
  MSG_MESSAGE_RESET = 122,
  MSG_EDIT_BACK = 123,
  MSG_CELL_DELETED_INPUT = 125, // format: s, the cell's display form
  MSG_BLOCK_COPIED = 127,
  MSG_INPUT_BACK = 131,
  MSG_CELL_DELETED_EDIT = 137,  // format: s, the cell's display form
  MSG_LINE_FULL = 155,          // a line cannot grow beyond LINE_CELL_CAP cells
  MSG_PATTERN_FULL = 156,       // a search pattern cannot grow beyond its cells
  MSG_FILE_NOT_WRITTEN = 157,   // a write failed; the document is unchanged
};

bool is_cell_char(char c);          // a cell's first character (0x20 and above)
void announce(int message);         // shows a message and sets message_pending
bool device_event_arrived();        // the last device_read_key took a key event
int device_keys_on();               // the device is used and its keys are read
int device_byte_waiting();          // a byte from the device is waiting

// Cell entry edits the search pattern, not a line, when it was entered for
// one: a function key read in the middle (F4 while a line is edited, F3 in
// the pattern) only changes ProgramMode, and the screen must then leave with
// its own buffer written back, not go on treating it as the other one.
bool pattern_editor();
