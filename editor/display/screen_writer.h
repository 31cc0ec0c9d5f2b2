// The screen writer: where the line display, the status line and the edit
// screens send what they draw on the screen (positioned text and ANSI
// sequences), so that a test can take it instead of the console.
//
// State owned here: the writer (console_write unless a test installs its
// own).
// Invariants: screen_print never writes more than SCREEN_PRINT_CAP - 1 bytes
// at once; output that would be longer is cut.
// Calls: platform/console_out (console_write).
#pragma once

#include <cstddef>

using ScreenWriter = void (*)(const char* bytes, size_t n);

// Installs a writer; nullptr restores the console.
void set_screen_writer(ScreenWriter writer);

// printf to the screen through the writer. Output longer than
// SCREEN_PRINT_CAP - 1 bytes is cut.
constexpr int SCREEN_PRINT_CAP = 2048;
void screen_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
