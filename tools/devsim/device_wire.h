// The braille device's side of the packet protocol, for the simulator and
// for tests that play the device: building key packets, following the
// editor's cells and cursor packets to keep the display the device shows,
// and turning a device byte of either dot layout into dots, a Unicode
// braille cell or the cell's two characters.
//
// State owned: none; the caller owns each SimReceiver and SimDisplay.
// Invariants: a SimDisplay's width is 0..SIM_DISPLAY_CAP and only its first
// width cells are meaningful; the receiver holds at most one packet header
// and SIM_DISPLAY_CAP data bytes.
// Calls: nothing but the standard library.
#pragma once

#include <cstdint>

#include "editor/device/device_codes.h"
#include "editor/device/device_keys.h"

constexpr int SIM_KEY_PACKET_LEN = DEVICE_HEADER_SIZE + DEVICE_KEY_DATA_SIZE;
constexpr int SIM_DISPLAY_CAP = 255;  // most cells a cells packet can carry here

// Dot layouts of a device byte.
enum : int { SIM_LAYOUT_DOTBYTE = 0, SIM_LAYOUT_COLUMN = 1 };

// Fills out with the nine bytes of a key packet.
void sim_key_packet(DeviceEvent event, uint8_t out[SIM_KEY_PACKET_LEN]);

// What the device shows: the cells of the last cells packet and the cursor
// of the last cursor packet.
struct SimDisplay {
  uint8_t cells[SIM_DISPLAY_CAP];  // device bytes as received
  int width;                       // cells in the last cells packet
  int cursor;                      // cursor position, -1 before any cursor packet
  uint8_t cursor_dots;             // dot pattern shown at the cursor (a device byte)
  long cells_packets;              // cells packets received
  long cursor_packets;             // cursor packets received
};
void sim_display_reset(SimDisplay* display);

// Follows the editor's byte stream across reads.
struct SimReceiver {
  uint8_t header[DEVICE_HEADER_SIZE];
  int header_len;                  // header bytes held
  int data_len;                    // data bytes of the packet being read
  int data_got;                    // data bytes received so far
  uint8_t data[SIM_DISPLAY_CAP];
  long stray_bytes;                // bytes outside any packet, or of unknown packets
};
void sim_receiver_reset(SimReceiver* receiver);

// Feeds received bytes; every complete packet updates the display. Returns
// the number of packets completed by these bytes.
int sim_receive(SimReceiver* receiver, SimDisplay* display, const uint8_t* bytes, int count);

// A device byte in the given layout as a dot mask: bit n-1 is dot n.
uint8_t sim_dots_of(uint8_t device_byte, int layout);
// The inverse: a dot mask as a device byte of the layout.
uint8_t sim_byte_of(uint8_t dots, int layout);
// A dot mask as a DotByte, the form of a braille-key code.
uint8_t sim_dotbyte_of(uint8_t dots);

// A dot mask as the UTF-8 of its Unicode braille cell (U+2800 block, three
// bytes) in out; returns 3.
int sim_braille_utf8(uint8_t dots, char out[3]);

// The cell's two characters as a document holds them: the Braille ASCII
// character of dots 1 to 6, then " ", "!", "0" or "1" for dots 7 and 8.
void sim_cell_code(uint8_t dots, char out[2]);

// The display's cells as cell characters (two per cell), NUL-terminated;
// out must hold 2 * SIM_DISPLAY_CAP + 1 bytes.
void sim_display_text(const SimDisplay* display, int layout, char* out);
