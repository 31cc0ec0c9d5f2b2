// The status field on row 2 and the screen cursor on row 3: place_cursor puts
// the screen cursor on a cell of the current line, show_status writes the
// position report ("/") or the chord-timeout readout ("S"), and
// message_pending tells the edit screens to replace a message before the next
// command.
//
// State owned here: message_pending.
// Invariants: the screen cursor is saved before and restored after the status
// field is written, so it stays on the current cell.
// Calls: the line display (display_text), the screen writer (screen_print),
// the device window (refresh_braille), the device key half (device_flush),
// the current line and the position model (page_no, line_no),
// configuration (show_text, device_on, device_keys, display_width,
// chord_timeout, timeout_scale), keyboard (key_waiting, flush_keyboard),
// messages (device_param, append_cells, device_message), the serial driver
// (serial_rx_count).
#pragma once

#include <cstdint>

constexpr char STATUS_POSITION = '/';  // show_status: page, line and column
constexpr char STATUS_TIMEOUT = 'S';   // show_status: the chord-timeout readout
constexpr int STATUS_COLUMN = 21;      // the status field starts at row 2, this column

// 1: a message is on the screen; the edit screens show message 122 before
// acting on the next command and set it back to 0.
extern int16_t message_pending;

// Puts the screen cursor on cell col of row 3, writing the cell's display
// form again at its place when the text is shown and the cursor is on a cell.
void place_cursor(int32_t col);

// The position report (STATUS_POSITION) or the chord-timeout readout
// (STATUS_TIMEOUT) in the status field; any other kind does nothing.
void show_status(char kind);

void reset_status_line();
