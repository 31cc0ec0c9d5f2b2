// The sending half of the braille device protocol: packet headers from the
// fixed templates, device_send (bytes queued on serial port 0),
// device_cursor, and refresh_braille, which sends the display window of the
// current line that holds a column, then the cursor within it.
//
// A packet is queued whole or not at all, so the device never receives a
// cut one (a reader would be shown a wrong line): when the transmit ring has
// no room for it, it is held, and only the newest is kept — a new cells
// packet supersedes a held one and the cursor held after it, a new cursor
// a held cursor. What is held goes out whole as soon as the ring has room
// for all of it: at the next packet, or when the console waits for a key
// (braille_catch_up runs as the console's idle work), so the display
// catches up with the newest line and cursor by itself.
//
// State owned here: the byte sink, the one place bytes leave for the device
// (serial_putc on port 0 unless a test installs its own) with the room it
// has, the held packets, and braille_window, the buffer a window is
// prepared in.
// Invariants: nothing is sent while device_on is 0; every packet is queued
// whole; the held bytes are at most one cells packet followed by at most one
// cursor update (one or two cursor packets); a window is exactly
// display_width cells, padded with blank cells.
// Calls: the serial driver (serial_putc), configuration (device_on,
// display_width, dot_layout, cells_per_line), the current line
// (line_buffer, cursor_col, count_cells) and the cell format
// (cell_to_dots on the shared state's cell_table).
#pragma once

#include <cstdint>

#include "common/result_codes.h"
#include "editor/device/device_codes.h"

constexpr int BRAILLE_WINDOW_CAP = 256;  // cells of one window, two characters each, and the NUL
constexpr int DISPLAY_WIDTH_MAX = DEVICE_DATA_CAP;  // the widest display a window fits

// Results of send_cell_text: BRAILLE_* in the one list (common/result_codes.h).

// Where device bytes go: returns 0 when the byte was queued, nonzero when it
// was refused. nullptr restores serial_putc on port 0.
using DeviceByteSink = int (*)(uint8_t byte);
void set_device_byte_sink(DeviceByteSink sink);

// How many bytes the sink can take now. nullptr restores the transmit
// ring's free room (with a sink of a test's own and no room function: no
// limit).
using DeviceRoom = int (*)();
void set_device_room(DeviceRoom room);

// Copies the header template (DEVICE_CELLS_TEMPLATE or DEVICE_CURSOR_TEMPLATE)
// into destination; a cells header gets display_width as its data length.
void packet_header(uint8_t* destination, const uint8_t* header_template);

// Queues count bytes one by one and stops at the first one refused. Returns
// the number not queued (the refused one included); 0 when all went.
int16_t device_send(int16_t count, const uint8_t* bytes);

// Sends the cursor packet for display position p (dots 7 and 8 in the
// layout of dot_layout); when cursor_col is at least cells_per_line, sends
// it a second time with all eight dots. Nothing while device_on is 0.
void device_cursor(int16_t position);

// Sends what is held once the sink has room for all of it. Returns the
// milliseconds after which it wants to be asked again, -1 when nothing is
// held (the console's idle work).
int braille_catch_up();

// 1 while a packet is held for want of room.
int braille_holding();

// Sends a text of cells (two characters each, ending at a character below
// 0x20) as one cells packet of display_width device bytes: padded with blank
// cells or cut to the width, converted in place with cell_to_dots. The text
// must have room for display_width cells and a NUL (BRAILLE_WINDOW_CAP).
// Used by refresh_braille and by device messages. Returns BRAILLE_SENT, or
// BRAILLE_HELD when the ring had no room for the whole packet (it goes out
// whole later, unless a newer one supersedes it), or BRAILLE_NOT_SENT while
// device_on is 0 or display_width is outside 1..DISPLAY_WIDTH_MAX (no packet
// can be formed).
int send_cell_text(char* text, int capacity);

// Sends the display_width window of line_buffer that holds column col, then
// the cursor position within that window. Nothing while device_on is 0, and
// nothing while display_width is outside 1..DISPLAY_WIDTH_MAX (no window
// can be formed).
void refresh_braille(int32_t col);

// Puts the byte sink back to the serial port (for tests).
void reset_braille_output();
