// The sending half of the device protocol (see braille_output.h).
#include "editor/device/braille_output.h"

#include <climits>
#include <cstring>

#include "common/document_file.h"
#include "editor/ground/configuration.h"
#include "editor/ground/current_line.h"
#include "editor/ground/editor_state.h"
#include "platform/console_in.h"
#include "serial/serial_driver.h"

constexpr int16_t DEVICE_PORT = 0;  // the device is always on the first serial port
constexpr int CATCH_UP_MS = 10;     // how soon a held packet is tried again

static int serial_sink(uint8_t byte) { return serial_putc(DEVICE_PORT, byte); }
// The ring keeps one slot free to tell full from empty.
static int serial_room() { return DEVICE_RING_SIZE - 1 - static_cast<int>(serial_tx_count(DEVICE_PORT)); }
static int unlimited_room() { return INT_MAX; }

static DeviceByteSink byte_sink = serial_sink;
static DeviceRoom room_of = serial_room;

// The window of the current line (or a device message) while it is prepared.
static char braille_window[BRAILLE_WINDOW_CAP];

// A cells packet, or a cursor update (one or two cursor packets).
constexpr int CELLS_PACKET_CAP = DEVICE_HEADER_SIZE + DEVICE_DATA_CAP;
constexpr int CURSOR_UPDATE_CAP = 2 * (DEVICE_HEADER_SIZE + DEVICE_CURSOR_DATA_SIZE);

// What waits for room: the newest cells packet, then the newest cursor
// update after it.
struct HeldPackets {
  uint8_t bytes[CELLS_PACKET_CAP + CURSOR_UPDATE_CAP];
  int cells_length;   // bytes of the cells packet at the start; 0: none
  int cursor_length;  // bytes of the cursor update after it; 0: none
};
static HeldPackets held = {};

void set_device_byte_sink(DeviceByteSink sink) {
  byte_sink = sink != nullptr ? sink : serial_sink;
  room_of = sink != nullptr ? unlimited_room : serial_room;
}

void set_device_room(DeviceRoom room) {
  if (room != nullptr) room_of = room;
  else room_of = byte_sink == serial_sink ? serial_room : unlimited_room;
}

void reset_braille_output() {
  byte_sink = serial_sink;
  room_of = serial_room;
  held = {};
  std::memset(braille_window, 0, sizeof braille_window);
}

static bool width_usable() {
  return settings.display_width >= 1 && settings.display_width <= DISPLAY_WIDTH_MAX;
}

void packet_header(uint8_t* destination, const uint8_t* header_template) {
  std::memcpy(destination, header_template, DEVICE_HEADER_SIZE);
  if (header_template[2] == DEVICE_CMD_CELLS) {
    destination[DEVICE_LENGTH_OFFSET] = static_cast<uint8_t>(settings.display_width & 0xFF);
    destination[DEVICE_LENGTH_OFFSET + 1] = static_cast<uint8_t>((settings.display_width >> 8) & 0xFF);
  }
}

int16_t device_send(int16_t count, const uint8_t* bytes) {
  for (int16_t i = 0; i < count; i++) {
    if (byte_sink(bytes[i]) != 0) return static_cast<int16_t>(count - i);
  }
  return 0;
}

int braille_holding() { return held.cells_length + held.cursor_length > 0 ? 1 : 0; }

// Sends what is held when the sink has room for all of it. 1 while
// something stays held.
static int send_held() {
  int n = held.cells_length + held.cursor_length;
  if (n == 0) return 0;
  if (room_of() < n) return 1;
  (void)device_send(static_cast<int16_t>(n), held.bytes);  // the room was there: all goes
  held.cells_length = held.cursor_length = 0;
  return 0;
}

int braille_catch_up() {
  if (settings.device_on == 0) held.cells_length = held.cursor_length = 0;
  return send_held() != 0 ? CATCH_UP_MS : -1;
}

// Queues a cells packet (is_cells) or a cursor update whole: it takes the
// place of what it supersedes among the held packets, and all that is held
// goes when there is room. BRAILLE_SENT or BRAILLE_HELD.
static int queue_whole(bool is_cells, const uint8_t* bytes, int n) {
  if (is_cells) {
    std::memcpy(held.bytes, bytes, static_cast<size_t>(n));
    held.cells_length = n;
    held.cursor_length = 0;
  } else {
    std::memcpy(held.bytes + held.cells_length, bytes, static_cast<size_t>(n));
    held.cursor_length = n;
  }
  if (send_held() == 0) return BRAILLE_SENT;
  console_set_idle(braille_catch_up);
  return BRAILLE_HELD;
}

// The bytes of one packet: header, then data.
static int packet_bytes(const DevicePacket* packet, int data_length, uint8_t* out) {
  std::memcpy(out, packet->header, DEVICE_HEADER_SIZE);
  std::memcpy(out + DEVICE_HEADER_SIZE, packet->data, static_cast<size_t>(data_length));
  return DEVICE_HEADER_SIZE + data_length;
}

void device_cursor(int16_t position) {
  if (settings.device_on == 0) return;
  DevicePacket packet;
  packet_header(packet.header, DEVICE_CURSOR_TEMPLATE);
  packet.data[0] = static_cast<uint8_t>(position);
  packet.data[1] = settings.dot_layout == 0 ? DEVICE_CURSOR_DOT_BYTE : DEVICE_CURSOR_COLUMN_BYTE;
  uint8_t update[CURSOR_UPDATE_CAP];
  int n = packet_bytes(&packet, DEVICE_CURSOR_DATA_SIZE, update);
  if (cursor_col >= settings.cells_per_line) {
    packet.data[1] = DEVICE_CURSOR_FULL;
    n += packet_bytes(&packet, DEVICE_CURSOR_DATA_SIZE, update + n);
  }
  (void)queue_whole(false, update, n);
}

// Bytes of whole cells at the start of text (up to its first byte below 0x20).
static int cell_bytes(const char* text) { return 2 * count_cells(text); }

int send_cell_text(char* text, int capacity) {
  if (settings.device_on == 0 || !width_usable()) return BRAILLE_NOT_SENT;
  int w = settings.display_width;
  if (capacity < 2 * w + 1) return BRAILLE_NOT_SENT;
  int have = cell_bytes(text);
  if (have > 2 * w) have = 2 * w;
  std::memset(text + have, ' ', static_cast<size_t>(2 * w - have));
  text[2 * w] = '\0';
  int n = cells_to_dots(cell_table(), text, settings.dot_layout);  // exactly w: every cell character is 0x20 or above
  DevicePacket packet;
  packet_header(packet.header, DEVICE_CELLS_TEMPLATE);
  std::memcpy(packet.data, text, static_cast<size_t>(n));
  uint8_t bytes[CELLS_PACKET_CAP];
  return queue_whole(true, bytes, packet_bytes(&packet, n, bytes));
}

void refresh_braille(int32_t col) {
  if (settings.device_on == 0 || !width_usable()) return;
  int w = settings.display_width;
  if (col < 0) col = 0;
  int k = col / w;
  int line_bytes = cell_bytes(line_buffer);
  int start = 2 * k * w;
  int take = 0;
  if (start < line_bytes) take = line_bytes - start < 2 * w ? line_bytes - start : 2 * w;
  std::memcpy(braille_window, line_buffer + (start < line_bytes ? start : 0), static_cast<size_t>(take));
  braille_window[take] = '\0';
  if (send_cell_text(braille_window, BRAILLE_WINDOW_CAP) == BRAILLE_NOT_SENT) return;
  device_cursor(static_cast<int16_t>(col - k * w));
}
