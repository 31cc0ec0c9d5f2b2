// The status field and the screen cursor (see status_line.h).
#include "editor/document/status_line.h"

#include <cstdio>
#include <cstring>

#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/display/screen_writer.h"
#include "editor/document/position.h"
#include "editor/ground/configuration.h"
#include "editor/ground/keyboard.h"
#include "serial/serial_driver.h"

constexpr int STATUS_POSITION_CELLS = 12;  // cells the device keeps for the position text

int16_t message_pending = 0;

void reset_status_line() { message_pending = 0; }

void place_cursor(int32_t col) {
  if (col < 0) col = 0;
  if (2 * col + 1 >= line_buffer_cap) col = line_buffer_cap / 2 - 1;
  // A cursor that left the window of a long line brings the next window.
  if (window_start(col) != shown_window_start()) show_line(CURRENT_LINE_ROW, 0);
  int32_t column = screen_column(col);
  // After compaction the text no longer lines up with the cells, so the
  // unit at 2 x col is another cell's: the cell is not written again then.
  bool on_cell = static_cast<unsigned char>(line_buffer[2 * col]) >= 0x20 && compact_display == 0 &&
                 2 * col + 1 < display_text_cap;
  if (on_cell && (settings.show_text != 0 || settings.device_on == 0)) {
    char unit[3] = {display_text[2 * col], display_text[2 * col + 1], '\0'};
    screen_print("\x1b[3;%dH%s", column, unit);
  } else if (on_cell) {
    screen_print("\x1b[3;%dH", column);
  }
  screen_print("\x1b[3;%dH", column);
}

static void show_timeout() {
  int16_t scale = settings.timeout_scale >= 1 ? settings.timeout_scale : 1;
  screen_print("\x1b[s");
  screen_print("\x1b[2;%dH%ld\x1b[0K", STATUS_COLUMN, static_cast<long>(settings.chord_timeout / scale));
  message_pending = 1;
  screen_print("\x1b[u");
}

// The line's first display_width - 12 cells and the position as cells, on
// the device (device_message does nothing while the device is off).
static void device_position_report() {
  int keep = settings.display_width - STATUS_POSITION_CELLS;
  if (keep < 0) keep = 0;
  int cells = count_cells(line_buffer);
  if (cells > keep) cells = keep;
  if (2 * cells >= DEVICE_TEXT_CAP) cells = (DEVICE_TEXT_CAP - 1) / 2;
  std::memcpy(device_text, line_buffer, static_cast<size_t>(2 * cells));
  device_text[2 * cells] = '\0';
  std::snprintf(device_param, DEVICE_TEXT_CAP, " P%dL%dC%d", page_no + 1, line_no + 1, cursor_col + 1);
  (void)append_cells(device_text, DEVICE_TEXT_CAP, device_param);
  device_param[0] = '\0';
  device_message(DEVMSG_TEXT);
  device_param[0] = '\0';
}

// With the device in use the report stays until a PC key (taken and
// discarded) or, when device keys are on, bytes from the device.
static void wait_for_any_key() {
  for (;;) {
    if (settings.device_keys != 0 && serial_rx_count(0) != 0) return;
    if (wait_for_input(-1, nullptr) == 1) {
      flush_keyboard(1);
      return;
    }
  }
}

static void show_position() {
  screen_print("\x1b[s");
  device_position_report();
  screen_print("\x1b[2;%dHP%d-L%d-C%d\x1b[0K", STATUS_COLUMN, page_no + 1, line_no + 1, cursor_col + 1);
  if (settings.device_on == 1) wait_for_any_key();
  device_flush();
  refresh_braille(cursor_col);
  message_pending = 1;
  screen_print("\x1b[u");
}

void show_status(char kind) {
  if (kind == STATUS_TIMEOUT) show_timeout();
  else if (kind == STATUS_POSITION) show_position();
}
