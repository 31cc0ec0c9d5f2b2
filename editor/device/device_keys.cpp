// Key packets from the braille device: reading, translation, and the waits
// that take a key from either the PC keyboard or the device.
#include "editor/device/device_keys.h"

#include <cstring>

#include "editor/device/braille_output.h"
#include "editor/ground/configuration.h"
#include "editor/ground/current_line.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/clock.h"
#include "platform/console_in.h"
#include "serial/serial_driver.h"

DeviceEvent device_event;
uint8_t device_chord;

namespace {

constexpr int DEVICE_PORT = 0;

int serial_waiting() { return serial_rx_count(DEVICE_PORT); }
uint8_t serial_take() { return serial_getc(DEVICE_PORT); }
// One character at 9600 baud (ten bits) takes a little over a millisecond.
// key_waiting sleeps up to about that long and wakes early for input from
// the line; with a PC key waiting it returns at once, so the clock bounds it.
void character_pause() {
  int64_t start = clock_milliseconds();
  while (serial_rx_count(DEVICE_PORT) == 0 && clock_milliseconds() - start < 1) key_waiting();
}

// The link's fixed parameters and its rings, which must outlive the open port.
uint8_t tx_ring[DEVICE_RING_SIZE];
uint8_t rx_ring[DEVICE_RING_SIZE];
const SerialParams device_params = {
    7,     // 9600 baud
    0x03,  // 8 data bits, no parity, 1 stop bit
    1,     // mode
    tx_ring, rx_ring, DEVICE_RING_SIZE, DEVICE_RING_SIZE,
    0x3F8, 4,
    1,     // use the FIFO
};

const DeviceLink serial_link = {serial_waiting, serial_take, character_pause};
const DeviceLink* active_link = &serial_link;

// Takes the next byte of a packet, waiting briefly when none is there yet.
// Returns the byte, or -1 when it did not come in time.
int take_packet_byte() {
  for (int pauses = 0; active_link->waiting() <= 0; ++pauses) {
    if (pauses >= DEVICE_PACKET_PAUSES) return -1;
    active_link->pause();
  }
  return active_link->take();
}

void discard_waiting() {
  while (active_link->waiting() > 0) active_link->take();
}

int clamp(int value, int low, int high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

DeviceKeyAction no_action() {
  DeviceKeyAction a;
  a.character = 0;
  a.ext_key = 0;
  a.mode = DEVKEY_KEEP;
  a.chord = 0;
  a.cursor_col = DEVKEY_KEEP;
  a.redisplay = false;
  a.toggle_insert = false;
  a.taken = false;
  return a;
}

DeviceKeyAction with_ext(uint8_t scan) {
  DeviceKeyAction a = no_action();
  a.ext_key = scan;
  return a;
}

DeviceKeyAction with_char(uint8_t c) {
  DeviceKeyAction a = no_action();
  a.character = c;
  return a;
}

// Function keys and panning. The mode keys act first; on a line at least as
// long as the display every event of the group then redisplays it, the pan
// keys moving the cursor by one display width.
DeviceKeyAction translate_function(DeviceEvent e, int col, int cells, int width) {
  DeviceKeyAction a = no_action();
  if (e.code != 0) return a;
  switch (e.extra) {
    case DEVICE_FN_EDIT: a.ext_key = SCAN_F2; a.mode = MODE_EDIT; break;
    case DEVICE_FN_INPUT: a.ext_key = SCAN_F3; a.mode = MODE_INPUT; break;
    case DEVICE_FN_HELP: a.ext_key = SCAN_F1; break;
    case DEVICE_FN_SEARCH: a.ext_key = SCAN_F4; a.mode = MODE_SEARCH; break;
    default: break;
  }
  if (cells < width) return a;
  if (e.extra == DEVICE_FN_PAN_LEFT || e.extra == DEVICE_FN_PAN_LEFT2) col -= width;
  if (e.extra == DEVICE_FN_PAN_RIGHT || e.extra == DEVICE_FN_PAN_RIGHT2) col += width;
  a.cursor_col = clamp(col, 0, cells);
  a.redisplay = true;
  return a;
}

// Space with dots 1 3 5 6 (z) and with dots 1 3 4 5 6 (y): undo and redo,
// as Ctrl+Z and Ctrl+Y on the PC.
constexpr uint8_t CHORD_UNDO = DEVICE_KEY_SPACE | 0x02 | 0x08 | 0x40 | 0x80;
constexpr uint8_t CHORD_REDO = CHORD_UNDO | 0x20;
constexpr uint8_t CHAR_CTRL_Z = 0x1A;
constexpr uint8_t CHAR_CTRL_Y = 0x19;

DeviceKeyAction translate_braille(DeviceEvent e) {
  if (e.code == DEVICE_KEY_ENTER) return with_char(CHAR_CR);
  if (e.code == DEVICE_KEY_SPACE) return with_char(' ');
  if (e.code == CHORD_UNDO) return with_char(CHAR_CTRL_Z);
  if (e.code == CHORD_REDO) return with_char(CHAR_CTRL_Y);
  DeviceKeyAction a = no_action();
  a.chord = static_cast<uint8_t>(e.code & ~(DEVICE_KEY_SPACE | DEVICE_KEY_ENTER));
  return a;
}

DeviceKeyAction translate_command(DeviceEvent e) {
  switch (e.code) {
    case DEVICE_CMD_ESC: {
      DeviceKeyAction a = with_char(CHAR_ESC);
      a.mode = MODE_END;
      return a;
    }
    case DEVICE_CMD_TAB: return with_char(CHAR_TAB);
    case DEVICE_CMD_DEL:
    case DEVICE_CMD_DEL2: return with_ext(SCAN_DEL);
    case DEVICE_CMD_CTRL_DEL: return with_ext(SCAN_CTRL_DEL);
    case DEVICE_CMD_INS: {
      // The device's Ins switches between inserting and overwriting as the
      // PC's Ins does; otherwise a user with only the device could never
      // change it.
      DeviceKeyAction a = with_ext(SCAN_INS);
      a.toggle_insert = true;
      return a;
    }
    case DEVICE_CMD_ENTER: return with_char(CHAR_CR);
    default: return no_action();
  }
}

DeviceKeyAction translate_cursor(DeviceEvent e) {
  switch (e.code) {
    case DEVICE_CUR_UP: return with_ext(SCAN_UP);
    case DEVICE_CUR_DOWN: return with_ext(SCAN_DOWN);
    case DEVICE_CUR_LEFT: return with_ext(SCAN_LEFT);
    case DEVICE_CUR_RIGHT: return with_ext(SCAN_RIGHT);
    case DEVICE_CUR_HOME: return with_ext(SCAN_HOME);
    case DEVICE_CUR_END: return with_ext(SCAN_END);
    case DEVICE_CUR_PGUP: return with_ext(SCAN_PGUP);
    case DEVICE_CUR_PGDN: return with_ext(SCAN_PGDN);
    case DEVICE_CUR_SLASH: return with_char('/');
    case DEVICE_CUR_STAR: return with_char('*');
    case DEVICE_CUR_ENTER: return with_char(CHAR_CR);
    default: return no_action();
  }
}

// Routing key k stands over cell k of the display, which shows the window of
// the line that holds the cursor; the cursor goes to that cell of the line,
// at most just after its last cell. There is no routing key 0.
DeviceKeyAction translate_routing(DeviceEvent e, int col, int cells, int width) {
  DeviceKeyAction a = no_action();
  if (e.code == 0) return a;
  int window_start = width > 0 ? (col / width) * width : 0;
  a.cursor_col = clamp(window_start + e.code - 1, 0, cells);
  a.redisplay = true;
  return a;
}

}  // namespace

void reset_device_keys() {
  device_event = DeviceEvent{0, 0, 0};
  device_chord = 0;
  active_link = &serial_link;
}

void set_device_link(const DeviceLink* l) { active_link = l ? l : &serial_link; }

int device_take_packet(DeviceEvent* event) {
  if (active_link->waiting() <= 0) return DEVKEY_NONE;
  uint8_t header[DEVICE_HEADER_SIZE];
  for (int i = 0; i < DEVICE_HEADER_SIZE; ++i) {
    int b = take_packet_byte();
    if (b < 0) return DEVKEY_SHORT;
    header[i] = static_cast<uint8_t>(b);
  }
  if (std::memcmp(header, DEVICE_KEYS_HEADER, DEVICE_HEADER_SIZE) != 0) {
    discard_waiting();
    return DEVKEY_BAD;
  }
  uint8_t data[DEVICE_KEY_DATA_SIZE];
  for (int i = 0; i < DEVICE_KEY_DATA_SIZE; ++i) {
    int b = take_packet_byte();
    if (b < 0) return DEVKEY_SHORT;
    data[i] = static_cast<uint8_t>(b);
  }
  *event = DeviceEvent{data[0], data[1], data[2]};
  return DEVKEY_TAKEN;
}

DeviceKeyAction device_translate(DeviceEvent e, int col, int cells, int width) {
  switch (e.group) {
    case DEVICE_GROUP_FUNCTION: return translate_function(e, col, cells, width);
    case DEVICE_GROUP_BRAILLE: return translate_braille(e);
    case DEVICE_GROUP_COMMAND: return translate_command(e);
    case DEVICE_GROUP_CURSOR: return translate_cursor(e);
    case DEVICE_GROUP_ROUTING: return translate_routing(e, col, cells, width);
    default: return no_action();
  }
}

DeviceKeyAction device_read_key() {
  device_event = DeviceEvent{0, 0, 0};
  if (settings.device_on == 0 || active_link->waiting() <= 0) return no_action();
  if (settings.device_keys == 0) {
    device_flush();
    return no_action();
  }
  DeviceEvent e;
  if (device_take_packet(&e) != DEVKEY_TAKEN) return no_action();
  device_event = e;
  DeviceKeyAction a = device_translate(e, cursor_col, count_cells(line_buffer), settings.display_width);
  a.taken = true;
  if (e.group == DEVICE_GROUP_BRAILLE) device_chord = a.chord;
  return a;
}

uint8_t apply_device_key(const DeviceKeyAction& a) {
  ext_key = a.ext_key;
  if (!a.taken) return a.character;
  line_cells = count_cells(line_buffer);
  if (a.mode != DEVKEY_KEEP) ProgramMode = a.mode;
  if (a.toggle_insert) settings.insert_mode = settings.insert_mode ? 0 : 1;
  if (a.cursor_col != DEVKEY_KEEP) cursor_col = a.cursor_col;
  if (a.redisplay) refresh_braille(cursor_col);
  return a.character;
}

void device_flush() { discard_waiting(); }

uint8_t get_any_key() {
  for (;;) {
    if (settings.device_on != 0 && active_link->waiting() > 0) {
      uint8_t c = apply_device_key(device_read_key());
      if (device_event.group != 0 || device_event.code != 0 || device_event.extra != 0)
        return c;
    }
    // One wait on the keyboard and the line (whose bytes wake it).
    if (wait_for_input(-1, nullptr) == 1) return get_key();
  }
}

void flush_any_key(int wait_first) {
  if (wait_first) get_any_key();
  flush_keyboard(0);
  if (settings.device_on != 0) device_flush();
}

int device_open() {
  if (settings.display_width < 1 || settings.display_width > DISPLAY_WIDTH_MAX) return DEVOPEN_BAD_WIDTH;
  return serial_open(DEVICE_PORT, &device_params) == SERIAL_OK ? DEVOPEN_OK : DEVOPEN_PORT_REFUSED;
}

void device_close() { serial_close(DEVICE_PORT); }
