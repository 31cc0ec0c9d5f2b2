// The screen writer (see screen_writer.h).
#include "editor/display/screen_writer.h"

#include <cstdarg>
#include <cstdio>

#include "platform/console_out.h"

// Formats text in a stack buffer and passes it to a replaceable, never-null function pointer.
static ScreenWriter screen_writer = console_write;

void set_screen_writer(ScreenWriter writer) { screen_writer = writer != nullptr ? writer : console_write; }

// vsnprintf returns the uncut length, so 3000 is clamped to 2047; an error sends nothing.
void screen_print(const char* fmt, ...) {
  char out[SCREEN_PRINT_CAP];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(out, sizeof out, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (n >= SCREEN_PRINT_CAP) n = SCREEN_PRINT_CAP - 1;
  screen_writer(out, static_cast<size_t>(n));
}
