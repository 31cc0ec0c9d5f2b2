// What both edit screens (the main screen and cell entry) share: the
// longest line and the small tests and helpers every command of either
// screen uses. The keys are the keyboard's (ground/keyboard.h: the plain
// codes and the one set of scan codes), the messages the catalogue's names
// (display/message_names.h, through messages.h).
//
// State: none.
// Calls: the shared editor state (search_entry), configuration (device_on,
// device_keys), messages (show_message), the status line
// (message_pending), the position model (the changes of the document, undo
// and redo, the journal), the device keys (device_event) and the serial
// driver (serial_rx_count).
#pragma once

#include <cstdint>

#include "editor/display/messages.h"
#include "editor/ground/keyboard.h"

// A line may hold 510 cells and its break: the 1,024-byte line_buffer with
// its NUL. Typing or joining that would go beyond it is refused.
constexpr int LINE_CELL_CAP = 510;
// The search pattern never exceeds 63 cells (128-byte field).
constexpr int PATTERN_CELL_CAP = 63;

// Ctrl+Z undoes the last change of the document and Ctrl+Y redoes it, in
// both edit screens; the device's chords Space with dots 1 3 5 6 (z) and
// Space with dots 1 3 4 5 6 (y) give the same characters.
constexpr uint8_t CHAR_UNDO = 0x1A;
constexpr uint8_t CHAR_REDO = 0x19;

// The document changed through the position model, with the messages of
// what went wrong: message 157 once while its journal cannot be written
// (editing goes on, nothing is lost), and 157 when the change could not be
// made. 0 done, -1 not done, -2 bytes a body may not hold.
[[nodiscard]] int change_document(int32_t from, int32_t to, const char* bytes, int32_t n, int kind, int marks,
                                  int32_t cursor);
// A whole-document command's result (EDIT_* of replace_with_file), with the
// same messages; 0 done, -1 not done.
int report_change(int result);
// Undo and redo with their messages (what was undone or redone, or that
// there is nothing). 0 when something was undone (redone), 1 when not.
int undo_change();
int redo_change();
// Ends the history with message 170 when it held anything.
void end_change_history();
// The journal's work while the editor waits for a key (position_idle), with
// message 157 once while it cannot be written.
void idle_for_journal(int idle_seconds);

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
