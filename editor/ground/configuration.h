// The editor's settings: EditorSettings with every option of the
// configuration file and the settings without an option, the reader
// load_config (configuration file, or the resume log read as an option file),
// and set_chord_timeout, the calculator and measurer of chord_timeout.
//
// State owned here: settings (one instance, reset by reset_settings).
// Invariants: timeout_scale >= 1 after any read; device_keys is 0 whenever
// device_on is 0 after load_config; chord_timeout >= 0 after
// set_chord_timeout.
// Calls: the shared editor state (document_name, prog_base), keyboard
// (get_key, wait_seconds, the console reads), messages (show_formatted,
// device_message, braille_number), the serial driver (serial_open).
#pragma once

#include <cstdint>

struct EditorSettings {
  int16_t backup_on_save;   // "-b=" 1: back up the old document on the final rewrite
  int16_t announce_edits;   // "-d=" 1: name each deletion and break in a message
  int16_t latin_letters;    // "-g=" nonzero: Latin-letter rules of the line display
  int16_t dot_layout;       // "-k=" 0: DotByte to the device, else ColumnDotByte
  int16_t insert_mode;      // "-i=" nonzero: typing inserts; Ins toggles 0/1
  int16_t keep_log;         // "-l=" 1: write the log at the end
  int16_t cells_per_line;   // "-m=" line width for a new document's header
  int16_t lines_per_page;   // "-p=" lines per page, same rule
  int16_t index_width;      // "-q=" column (from 1) of the page numbers
  int16_t timeout_scale;    // "-s=" divisor between chord_timeout and what is shown, >= 1
  int16_t device_on;        // "-x=" 1: the braille device is used
  int16_t device_keys;      // "-y=" nonzero: key packets from the device are taken
  int16_t display_width;    // "-z=" cells on the device's display (1 to 127)
  int32_t chord_timeout;    // "-a=" keyboard polls until a chord completes; 0 off
  // Settings without an option.
  int16_t advance_seconds;  // seconds between lines of the automatic advance
  int16_t show_text;        // 1: the text line is shown also while the device is used
  int16_t kanji_lookup;     // 1: the line display looks words up in the kanji dictionary
};
// ("-o=" sets document_name and "/R" read_only: both live in editor_state.h.)

extern EditorSettings settings;

// Puts settings back to the defaults that apply before any file is read.
void reset_settings();

// Which file load_config reads.
enum : int { CONFIG_FILE = 0, CONFIG_LOG = 1 };

// Reads "%scfg" (CONFIG_FILE) or "%slog" (CONFIG_LOG) if it exists, applies
// every option line, opens the serial port when device_on is 1, then applies
// the chord time lines.
void load_config(int which);

// Applies one option line (first pass: every option but "-a="). Returns 1
// when the line was an option line and applied, 0 when it is no option line,
// -1 for a "-o=" name too long for document_name (refused, name kept).
int apply_option(const char* line);

// A decimal value as option values are read: leading blanks and tabs, an
// optional sign, digits up to the first other character; no digits give 0.
int32_t read_decimal(const char* text);

// The new chord_timeout from the current value and a text: an expression
// ("+n", "-n", "*n", "/n", "%n", or a plain number), an empty text (measure
// the user's chord time), or "i" and an optional expression (the start-up
// form: measure, then apply). Never below 0; "/" by 0 keeps the value.
int32_t set_chord_timeout(int32_t value, const char* text);
