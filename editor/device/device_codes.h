// Protocol constants of the braille device link: the six-byte packet header,
// the commands in each direction, the cursor dot patterns and the key-event
// groups. Shared by the sending half (braille_output) and the key half
// (device_keys); nothing here has state or code.
//
// A packet is FF FF, a command byte, 00, a 16-bit data length (low byte
// first), then the data. No packet is acknowledged in either direction.
#pragma once

#include <cstdint>

constexpr int DEVICE_HEADER_SIZE = 6;      // FF FF command 00 length-low length-high
constexpr int DEVICE_LENGTH_OFFSET = 4;    // low byte of the data length
constexpr uint8_t DEVICE_SYNC = 0xFF;      // bytes 0 and 1 of every header

// Commands (byte 2 of the header).
constexpr uint8_t DEVICE_CMD_CELLS = 0x31;   // editor to device: one byte per display cell
constexpr uint8_t DEVICE_CMD_CURSOR = 0x33;  // editor to device: position, dot pattern
constexpr uint8_t DEVICE_CMD_KEYS = 0xF0;    // device to editor: group, code, extra

constexpr int DEVICE_CURSOR_DATA_SIZE = 2;   // position, pattern
constexpr int DEVICE_KEY_DATA_SIZE = 3;      // group, code, extra
constexpr uint16_t DEVICE_RING_SIZE = 1024;  // each serial ring of the device link
constexpr int DEVICE_DATA_CAP = 127;         // data bytes of the largest packet: the widest display

// One packet as it goes on the wire: the header, then data_length data bytes.
struct DevicePacket {
  uint8_t header[DEVICE_HEADER_SIZE];  // FF FF command 00 length-low length-high
  uint8_t data[DEVICE_DATA_CAP];
};

// The outgoing header templates and the one incoming header. The cells
// template's length byte is filled with display_width when it is used.
constexpr uint8_t DEVICE_CELLS_TEMPLATE[DEVICE_HEADER_SIZE] = {0xFF, 0xFF, DEVICE_CMD_CELLS, 0x00, 0x00, 0x00};
constexpr uint8_t DEVICE_CURSOR_TEMPLATE[DEVICE_HEADER_SIZE] = {0xFF, 0xFF, DEVICE_CMD_CURSOR, 0x00, 0x02, 0x00};
constexpr uint8_t DEVICE_KEYS_HEADER[DEVICE_HEADER_SIZE] = {0xFF, 0xFF, DEVICE_CMD_KEYS, 0x00, 0x03, 0x00};

// Cursor patterns: dots 7 and 8 in each cell layout; all eight dots when the
// cursor stands at or beyond the line width.
constexpr uint8_t DEVICE_CURSOR_DOT_BYTE = 0x11;     // DotByte: bit 0 dot 7, bit 4 dot 8
constexpr uint8_t DEVICE_CURSOR_COLUMN_BYTE = 0x88;  // ColumnDotByte: bit 3 dot 7, bit 7 dot 8
constexpr uint8_t DEVICE_CURSOR_FULL = 0xFF;         // at or beyond the line width

// The two layouts of a cell on the wire (bit masks of each dot).
// DotByte (dot_layout 0): bit 0 dot 7, bits 1-3 dots 1-3, bit 4 dot 8, bits 5-7 dots 4-6.
constexpr uint8_t DOT_BYTE_DOT7 = 0x01;
constexpr uint8_t DOT_BYTE_DOT8 = 0x10;
// ColumnDotByte (dot_layout nonzero): bits 0-2 dots 1-3, bit 3 dot 7, bits 4-6 dots 4-6, bit 7 dot 8.
constexpr uint8_t COLUMN_BYTE_DOT7 = 0x08;
constexpr uint8_t COLUMN_BYTE_DOT8 = 0x80;

// Key-event groups (byte 0 of a key packet's data).
constexpr uint8_t DEVICE_GROUP_FUNCTION = 0;  // function keys and panning (in the extra byte)
constexpr uint8_t DEVICE_GROUP_BRAILLE = 1;   // braille keys: the code is a DotByte
constexpr uint8_t DEVICE_GROUP_COMMAND = 2;   // Esc, Tab, Del, Ins, Enter
constexpr uint8_t DEVICE_GROUP_CURSOR = 3;    // cursor and paging keys
constexpr uint8_t DEVICE_GROUP_ROUTING = 4;   // routing key k (from 1) over display cell k

// Key codes within each group (device to editor).
// Group 0: the code is 0 and the key is in the extra byte.
constexpr uint8_t DEVICE_FN_PAN_LEFT = 0x01;   // also 0x04
constexpr uint8_t DEVICE_FN_PAN_RIGHT = 0x02;  // also 0x08
constexpr uint8_t DEVICE_FN_PAN_LEFT2 = 0x04;
constexpr uint8_t DEVICE_FN_PAN_RIGHT2 = 0x08;
constexpr uint8_t DEVICE_FN_EDIT = 0x40;       // F2
constexpr uint8_t DEVICE_FN_HELP = 0x41;       // F1
constexpr uint8_t DEVICE_FN_INPUT = 0x80;      // F3
constexpr uint8_t DEVICE_FN_SEARCH = 0x82;     // F4
// Group 1: dots 7 and 8 alone are the device's space and Enter keys.
constexpr uint8_t DEVICE_KEY_SPACE = DOT_BYTE_DOT7;
constexpr uint8_t DEVICE_KEY_ENTER = DOT_BYTE_DOT8;
// Group 2: command keys.
constexpr uint8_t DEVICE_CMD_ESC = 0x01;
constexpr uint8_t DEVICE_CMD_TAB = 0x02;
constexpr uint8_t DEVICE_CMD_DEL = 0x04;       // also 0x08
constexpr uint8_t DEVICE_CMD_DEL2 = 0x08;
constexpr uint8_t DEVICE_CMD_CTRL_DEL = 0x0C;
constexpr uint8_t DEVICE_CMD_INS = 0x10;
constexpr uint8_t DEVICE_CMD_ENTER = 0x40;
// Group 3: cursor keys.
constexpr uint8_t DEVICE_CUR_UP = 0x01;
constexpr uint8_t DEVICE_CUR_DOWN = 0x02;
constexpr uint8_t DEVICE_CUR_SLASH = 0x03;
constexpr uint8_t DEVICE_CUR_LEFT = 0x04;
constexpr uint8_t DEVICE_CUR_HOME = 0x05;
constexpr uint8_t DEVICE_CUR_END = 0x06;
constexpr uint8_t DEVICE_CUR_RIGHT = 0x08;
constexpr uint8_t DEVICE_CUR_PGUP = 0x09;
constexpr uint8_t DEVICE_CUR_PGDN = 0x0A;
constexpr uint8_t DEVICE_CUR_STAR = 0x0C;
constexpr uint8_t DEVICE_CUR_ENTER = 0x0D;
