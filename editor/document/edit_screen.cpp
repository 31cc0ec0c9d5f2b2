// What both edit screens share (see edit_screen.h).
#include "editor/document/edit_screen.h"

#include "editor/device/device_keys.h"
#include "editor/display/messages.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "serial/serial_driver.h"

bool is_cell_char(char c) { return static_cast<unsigned char>(c) >= 0x20; }

bool pattern_editor() { return search_entry == 1; }

void announce(int message) {
  show_message(message);
  message_pending = 1;
}

bool device_event_arrived() {
  return device_event.group != 0 || device_event.code != 0 || device_event.extra != 0;
}

int device_keys_on() { return settings.device_on == 1 && settings.device_keys != 0; }

int device_byte_waiting() { return device_keys_on() && serial_rx_count(0) > 0; }
