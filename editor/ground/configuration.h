// The editor's settings: EditorSettings with every option of the
// configuration file and the settings without an option, and the pure part
// of reading them (one option line, a decimal value). Reading the files
// themselves and the chord time are the configuration reader's
// (app/config_reader.h).
//
// State owned here: settings (one instance, reset by reset_settings).
// Invariants: timeout_scale >= 1 after any read.
// Calls: the shared editor state (document_name, read_only).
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

// Applies one option line (first pass: every option but "-a="). Returns 1
// when the line was an option line and applied, 0 when it is no option line,
// -1 for a "-o=" name too long for document_name (refused, name kept).
int apply_option(const char* line);

// A decimal value as option values are read: leading blanks and tabs, an
// optional sign, digits up to the first other character; no digits give 0.
int32_t read_decimal(const char* text);
