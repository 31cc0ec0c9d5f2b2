// Writing the settings in force into the configuration file (the settings
// screen's W), so that a user who set them on the screen, a braille device
// user among them, never needs a text editor: each option's line is
// rewritten in place, or added after the switched-off example of it, or at
// the end; comments and every other line stay byte for byte, in whatever
// encoding and line ends the file has. The file is replaced whole: the new
// text is written beside it and renamed over it.
//
// State: none. Invariants: the text is changed only on option lines of the
// options written (WRITTEN_OPTIONS); a "-o=" line is never touched.
// Calls: configuration (settings), platform/file and platform/file_replace.
#pragma once

#include <cstddef>

#include "common/result_codes.h"

// The configuration file is read whole into an area of this size; a larger
// one is refused (CONFIG_WRITE_TOO_LARGE).
constexpr size_t CONFIG_TEXT_CAP = 64 * 1024;

// Result codes of write_config: CONFIG_WRITE_* in the one list
// (common/result_codes.h).

// The new text of a configuration file text (n bytes) with the current
// settings, into out (cap bytes). Returns its length, or -1 when it does not
// fit.
long config_text_with_settings(const char* text, size_t n, char* out, size_t cap);

// Writes the current settings into the file at path (created when missing).
int write_config(const char* path);
