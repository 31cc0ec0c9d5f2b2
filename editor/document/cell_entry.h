// Cell entry (mode 3), the screen in which braille is typed: the chord
// machine that turns dot keys from the PC keyboard, or a chord from the
// braille device, into one cell; the edits of the current line held in
// memory; the moves between lines; and, while search_entry is 1, the same
// screen as the editor of search_pattern (mode 4).
//
// State owned here (reset by reset_cell_entry):
//   chord_dots, pending_dots, last_chord, entered_cell, pending_break: the
//   chord machine; only pending_dots and last_chord carry over between two
//   calls of read_cell.
//   block_start, block_end: the marked block of the main screen. They live
//   here, with the lowest of the two edit screens, because every edit of
//   either screen must keep them on line starts (move_marks_*).
// Invariants while the screen runs (cell_entry_check tests them):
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
// Calls: the shared editor state, keyboard (get_key, key_waiting),
// configuration, messages, the position model, the document format
// (cell_from_dots), the line display (show_line, cell_to_text), the status
// line (place_cursor, show_status, message_pending), the braille output
// (refresh_braille), the device keys (device_read_key), the serial driver
// (serial_rx_count); pending_key hands the settings screen its first key.
#pragma once

#include <cstdint>

// A line may hold 510 cells and its break: the 1,024-byte line_buffer with
// its NUL. Typing or joining that would go beyond it is refused.
constexpr int LINE_CELL_CAP = 510;
// The search pattern never exceeds 63 cells (128-byte field).
constexpr int PATTERN_CELL_CAP = 63;

// Scan codes the screens test (ext_key values).
enum : uint8_t {
  KEY_F1 = 0x3B,
  KEY_HOME = 0x47, KEY_UP = 0x48, KEY_PGUP = 0x49, KEY_LEFT = 0x4B,
  KEY_RIGHT = 0x4D, KEY_END = 0x4F, KEY_DOWN = 0x50, KEY_PGDN = 0x51,
  KEY_DEL = 0x53, KEY_CTRL_LEFT = 0x73, KEY_CTRL_RIGHT = 0x74,
  KEY_CTRL_END = 0x75, KEY_CTRL_PGDN = 0x76, KEY_CTRL_HOME = 0x77,
  KEY_CTRL_PGUP = 0x84, KEY_CTRL_UP = 0x8D, KEY_CTRL_DOWN = 0x91,
  KEY_CTRL_DEL = 0x93,
};

// Plain characters with a meaning of their own.
enum : uint8_t {
  CHAR_BACKSPACE = 8, CHAR_TAB = 9, CHAR_LF = 10, CHAR_FF = 12, CHAR_CR = 13,
};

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

// A cell as the chord machine hands it on: its CellCode (code[0] is 0 when
// the chord gave no cell) and its two-byte display form.
struct TypedCell {
  char code[3];
  char form[3];
};

// The last chord turned into a cell, kept for "." and as a one-entry cache.
struct LastChord {
  uint8_t dots;   // 0 while no chord was typed
  TypedCell cell;
};

extern uint8_t chord_dots;     // DotByte of the chord being built
extern uint8_t pending_dots;   // dots waiting to start or join a chord
extern LastChord last_chord;
extern TypedCell entered_cell; // the cell read_cell produced, code[0] 0 if none
extern uint8_t pending_break;  // space, CR or LF still to put into the line
extern int32_t block_start;    // first line of the marked block; 0 cleared
extern int32_t block_end;      // last line of the marked block; 0 cleared

void reset_cell_entry();

// The screen, run by the mode loop while ProgramMode is MODE_INPUT (and as
// the pattern editor while search_entry is 1).
void cell_entry_screen();

// The key dictionary: a dot key sets pending_dots and gives "0"; a key that
// stands for another character gives it; other keys come back unchanged.
uint8_t map_key(uint8_t key);

// Reads one chord or command: returns the command character (or 0), leaves
// entered_cell and pending_break set.
uint8_t read_cell();

// Head start of the chord timer for a chord of these dots.
int32_t chord_start(uint8_t dots);

// Puts entered_cell and pending_break into line_buffer at the cursor.
// Returns 0, or 1 when refused (read-only, or the line would grow beyond
// LINE_CELL_CAP) with a message shown.
int insert_in_line();

// The same for the search pattern.
int insert_in_pattern();

// Deletes the unit under the cursor (key KEY_DEL or CHAR_BACKSPACE) or the
// whole line (KEY_CTRL_DEL). 0 when something was deleted, 1 when not.
int delete_in_line(uint8_t key);

// Left, Right, Home, End in the line; returns the key to act on next (Up or
// Down when the cursor leaves the line).
uint8_t cursor_key(uint8_t key);

// PgUp makes chords complete sooner, PgDn later.
void adjust_chord_timeout(uint8_t key);

// Block marks kept on line starts across edits. An insertion of length
// bytes at offset at moves every mark after it; a break inserted at a
// mark's own line start moves that mark too (the line moved down).
void move_marks_inserted(int32_t at, int32_t length, int is_break);
// A deletion of the bytes from..to moves the marks after it; a mark whose
// line was deleted or joined onto the line before is cleared (both marks).
void move_marks_deleted(int32_t from, int32_t to, int joins, int whole_line);

// Helpers both edit screens use.
bool is_cell_char(char c);          // a cell's first character (0x20 and above)
void announce(int message);         // shows a message and sets message_pending
bool device_event_arrived();        // the last device_read_key took a key event
int device_keys_on();               // the device is used and its keys are read
int device_byte_waiting();          // a byte from the device is waiting

// Tests the invariants of the screen's layout (for tests): 0 when they
// hold, else the number of the first that fails.
int cell_entry_check();
