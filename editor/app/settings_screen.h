// The settings screen (mode 5): a one-key menu that changes the editor's
// settings while it runs. Each key switches one setting on (upper case) or
// off (lower case), asks for a number, measures the chord time, or opens or
// closes the link to the braille device; space shows a summary, Tab goes
// back to the edit screen. Nothing is written back to the configuration.
//
// State: none of its own. pending_key (editor_state.h) is a key the screen
// takes as its first key instead of reading one (cell entry hands it "A" to
// open the screen at the chord time-out).
// Invariants: the screen leaves with device_keys 0 whenever device_on is 0;
// lines_per_page and cells_per_line stay within what a document header can
// hold (1 to 99).
// Calls: messages (show_message, show_formatted, device_message,
// device_param, braille_number, clear_lines), keyboard (read_console_line,
// wait_seconds), configuration (settings, read_decimal, set_chord_timeout),
// the device link (device_open, device_close, get_any_key) and the shared
// editor state.
#pragma once

#include <cstdint>

// Typed numbers and expressions: one line of at most 63 characters.
constexpr int SETTINGS_LINE_CAP = 64;

// Widest value a document header holds for lines per page and cells per line.
constexpr int HEADER_FIELD_MAX = 99;

// Runs the screen until ProgramMode changes or help is asked for.
void edit_settings();

