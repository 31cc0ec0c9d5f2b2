// What both edit screens (the main screen and cell entry) share: the
// longest line and the small tests and helpers every command of either
// screen uses. The keys are the keyboard's (ground/keyboard.h: the plain
// codes and the one set of scan codes), the messages the catalogue's names
// (display/message_names.h, through messages.h).
//
// State: none.
// Calls: the shared editor state (search_entry), configuration (device_on,
// device_keys), messages (show_message), the status line
// (message_pending), the device keys (device_event) and the serial driver
// (serial_rx_count).
#pragma once

#include <cstdint>

#include "editor/display/messages.h"
#include "editor/ground/keyboard.h"

// A line may hold 510 cells and its break: the 1,024-byte line_buffer with
// its NUL. Typing or joining that would go beyond it is refused.
constexpr int LINE_CELL_CAP = 510;
// The search pattern never exceeds 63 cells (128-byte field).
constexpr int PATTERN_CELL_CAP = 63;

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
