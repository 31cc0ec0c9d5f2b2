// The receiving half of the device packet protocol: takes the key packets
// the braille device sends over serial port 0 and turns each into the key
// codes the PC keyboard gives (a character, or 0 with ext_key set), so that
// every screen reads both sources alike. Also the waits for "a key from the
// keyboard or the device" that let a user with only the device answer the
// end-of-editing question and close the help screen.
//
// State owned here: device_event (the three data bytes of the last key
// packet, all 0 when the last call took none), device_chord (dots 1 to 6 of
// the last braille-key chord as a DotByte, 0 if none) and the byte source
// of the packet reader (set_device_link; serial port 0 by default).
// Invariants: device_event is cleared at the start of every device_read_key,
// which changes no other state than the two above;
// a packet is taken whole or not at all (a header or data part that does not
// complete within a few character times is dropped); cursor_col set here is
// always within 0..line_cells.
// Also opens and closes the link (device_open, device_close) with the
// editor's fixed port parameters and refuses a display width no window fits.
// Calls: the serial driver (port 0), platform/clock (the short waits) and
// platform/console_in (scan codes), the shared editor state (ProgramMode,
// ext_key), configuration (device_on, device_keys, display_width,
// insert_mode), the current line (line_buffer,
// line_cells, cursor_col, count_cells), the braille output (refresh_braille)
// and keyboard (get_key, key_waiting, flush_keyboard).
#pragma once

#include <cstdint>

#include "common/result_codes.h"
#include "editor/device/device_codes.h"

// One key event: the three data bytes of a key packet.
struct DeviceEvent {
  uint8_t group;  // DEVICE_GROUP_*
  uint8_t code;
  uint8_t extra;
};

extern DeviceEvent device_event;
extern uint8_t device_chord;

// Puts device_event, device_chord and the byte source back to their start.
void reset_device_keys();

// Where the packet reader takes its bytes from. The default is serial port 0
// and a pause of about one character time at 9600 baud; tests and the fuzzer
// install a table over a buffer of their own.
struct DeviceLink {
  int (*waiting)();   // bytes waiting to be taken
  uint8_t (*take)();  // the oldest waiting byte
  void (*pause)();    // waits about one character time for more bytes
};

// Installs a byte source (nullptr restores serial port 0).
void set_device_link(const DeviceLink* link);

// How long the reader waits for the rest of a packet once its first byte has
// arrived: this many pauses (character times) for each byte still missing.
// Bytes of one packet follow each other within a character time, or come in
// one burst after the FIFO's time-out of four; the margin keeps a packet
// whole on a busy machine, and only a packet that really stopped short ever
// costs the wait (about 20 ms).
constexpr int DEVICE_PACKET_PAUSES = 20;

// Results of device_take_packet: DEVKEY_* in the one list
// (common/result_codes.h).

// Takes at most one key packet from the link. Only starts when a byte is
// waiting; then waits briefly for each further byte of the packet.
[[nodiscard]] int device_take_packet(DeviceEvent* event);

// What one key event asks of the editor, worked out without touching state.
constexpr int16_t DEVKEY_KEEP = -1;  // mode or column: no change
struct DeviceKeyAction {
  uint8_t character;    // the result device_read_key returns
  uint8_t ext_key;      // scan code, 0 for none
  int16_t mode;         // new ProgramMode, or DEVKEY_KEEP
  uint8_t chord;        // device_chord: dots 1 to 6 as a DotByte
  int32_t cursor_col;   // new cursor_col, or DEVKEY_KEEP (a line may be far longer than 32,767 cells)
  bool redisplay;       // refresh_braille with the (new) cursor_col
  bool toggle_insert;   // insert_mode toggles between 0 and 1, as the PC's Ins
  bool taken;           // a key packet was taken (device_read_key)
};

// Translates one event for a line of line_cells cells with the cursor at
// cursor_col, on a display of display_width cells.
DeviceKeyAction device_translate(DeviceEvent event, int cursor_col, int line_cells,
                                 int display_width);

// Takes at most one key packet and translates it for the current line (its
// cells and cursor_col): sets device_event (cleared when no packet was
// taken) and device_chord, and returns what the key asks of the editor,
// which is left for the caller to apply (apply_device_key). Nothing is taken
// while the device is off; with its keys off everything waiting is
// discarded.
DeviceKeyAction device_read_key();

// Does what a device key asks, as a key of the PC keyboard does it: sets
// ext_key (0 when the key has none) and, for a taken packet, line_cells from
// the current line, ProgramMode, insert_mode and cursor_col, and sends the
// display window again when asked. Returns the key's character, or 0.
uint8_t apply_device_key(const DeviceKeyAction& action);

// Takes and discards every byte waiting from the device.
void device_flush();

// Waits for one key from the PC keyboard or the device and returns it as
// get_key or device_read_key does (ext_key set for extended keys). A device
// packet that carries no key event (a refused header) does not count.
uint8_t get_any_key();

// flush_keyboard for both sources: with wait_first nonzero waits for one key
// from the keyboard or the device and discards it; then discards every key
// waiting on the keyboard and every byte waiting from the device.
void flush_any_key(int wait_first);

// Opening and closing the link: serial port 0 with the editor's fixed
// parameters (9600 baud, 8 data bits, no parity, 1 stop bit, 0x3F8, IRQ 4,
// 1,024-byte rings, FIFO). A display_width outside 1..DISPLAY_WIDTH_MAX
// cannot show a window, so the link is then not opened; the caller says why
// (message MSG_DISPLAY_WIDTH_REFUSED with the width).
// Results: DEVOPEN_* in the one list (common/result_codes.h).
[[nodiscard]] int device_open();
void device_close();
