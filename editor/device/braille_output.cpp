// The sending half of the device protocol (see braille_output.h).
#include "editor/device/braille_output.h"

#include <cstring>

#include "editor/ground/configuration.h"
#include "editor/display/cell_forms.h"
#include "editor/document/position.h"
#include "serial/serial_driver.h"

constexpr int16_t DEVICE_PORT = 0;  // the device is always on the first serial port

static int serial_sink(uint8_t byte) { return serial_putc(DEVICE_PORT, byte); }

static DeviceByteSink byte_sink = serial_sink;

// The window of the current line (or a device message) while it is prepared.
static char braille_window[BRAILLE_WINDOW_CAP];

void set_device_byte_sink(DeviceByteSink sink) { byte_sink = sink != nullptr ? sink : serial_sink; }

void reset_braille_output() {
  byte_sink = serial_sink;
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

// Sends a packet: its header, then its data only when the whole header was
// queued. Returns the number of bytes not queued.
static int16_t send_packet(const DevicePacket* packet, int16_t data_length) {
  int16_t left = device_send(DEVICE_HEADER_SIZE, packet->header);
  if (left != 0) return static_cast<int16_t>(left + data_length);
  return device_send(data_length, packet->data);
}

void device_cursor(int16_t position) {
  if (settings.device_on == 0) return;
  DevicePacket packet;
  packet_header(packet.header, DEVICE_CURSOR_TEMPLATE);
  packet.data[0] = static_cast<uint8_t>(position);
  packet.data[1] = settings.dot_layout == 0 ? DEVICE_CURSOR_DOT_BYTE : DEVICE_CURSOR_COLUMN_BYTE;
  if (send_packet(&packet, DEVICE_CURSOR_DATA_SIZE) != 0) return;
  if (cursor_col >= settings.cells_per_line) {
    packet.data[1] = DEVICE_CURSOR_FULL;
    (void)send_packet(&packet, DEVICE_CURSOR_DATA_SIZE);
  }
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
  int n = cells_to_dots(text);  // exactly w: every cell character is 0x20 or above
  DevicePacket packet;
  packet_header(packet.header, DEVICE_CELLS_TEMPLATE);
  std::memcpy(packet.data, text, static_cast<size_t>(n));
  return send_packet(&packet, static_cast<int16_t>(n)) == 0 ? BRAILLE_SENT : BRAILLE_REFUSED;
}

void refresh_braille(int16_t col) {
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
  if (send_cell_text(braille_window, BRAILLE_WINDOW_CAP) != BRAILLE_SENT) return;
  device_cursor(static_cast<int16_t>(col - k * w));
}
