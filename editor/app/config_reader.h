// The configuration reader: the configuration file, or the resume log read
// as an option file, applied line by line with the device rules between the
// two passes (the device link opened or closed), and set_chord_timeout, the
// calculator and measurer of chord_timeout.
//
// State: none of its own; it fills settings (configuration.h).
// Invariants: device_keys is 0 whenever device_on is 0 after load_config;
// chord_timeout >= 0 after set_chord_timeout.
// Calls: configuration (apply_option, read_decimal), the shared editor state
// (prog_base), keyboard (get_key, wait_seconds, the console reads), messages
// (show_formatted, device_message, braille_number), the device link
// (device_open, device_close).
#pragma once

#include <cstdint>

// Which file load_config reads.
enum : int { CONFIG_FILE = 0, CONFIG_LOG = 1 };

// Reads "%scfg" (CONFIG_FILE) or "%slog" (CONFIG_LOG) if it exists, applies
// every option line, opens the serial port when device_on is 1, then applies
// the chord time lines.
void load_config(int which);

// The new chord_timeout from the current value and a text: an expression
// ("+n", "-n", "*n", "/n", "%n", or a plain number), an empty text (measure
// the user's chord time), or "i" and an optional expression (the start-up
// form: measure, then apply). Never below 0; "/" by 0 keeps the value.
int32_t set_chord_timeout(int32_t value, const char* text);
