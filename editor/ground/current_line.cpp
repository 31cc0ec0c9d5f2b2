// The current line (see current_line.h).
#include "editor/ground/current_line.h"

char line_buffer[LINE_BUFFER_CAP];
int16_t line_cells = 0;
int16_t cursor_col = 0;

void reset_current_line() {
  line_buffer[0] = '\0';
  line_cells = 0;
  cursor_col = 0;
}

int count_cells(const char* text) {
  int n = 0;
  while (static_cast<unsigned char>(text[n]) >= 0x20) ++n;
  return n / 2;
}
