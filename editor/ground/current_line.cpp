// The current line (see current_line.h).
#include "editor/ground/current_line.h"

#include <cstdlib>

namespace {
char least_room[LINE_BUFFER_CAP];
}  // namespace

char* line_buffer = least_room;
int32_t line_buffer_cap = LINE_BUFFER_CAP;
int32_t line_cells = 0;
int32_t cursor_col = 0;

void reset_current_line() {
  // Only room that came from malloc may be freed; least_room is static.
  if (line_buffer != least_room) std::free(line_buffer);
  line_buffer = least_room;
  line_buffer_cap = LINE_BUFFER_CAP;
  line_buffer[0] = '\0';
  line_cells = 0;
  cursor_col = 0;
}

bool line_buffer_room(int64_t length) {
  if (length < line_buffer_cap) return true;
  if (length >= 0x7FFFFFFF) return false;
  // Doubles until the NUL fits too: length 1024 gives 2048, length 3000 gives 4096.
  int64_t cap = line_buffer_cap;
  while (cap <= length) cap *= 2;
  // Past the int32_t range the exact size is taken, which still fits after the check above.
  if (cap > 0x7FFFFFFF) cap = length + 1;
  char* room = static_cast<char*>(std::malloc(static_cast<size_t>(cap)));
  if (room == nullptr) return false;
  if (line_buffer != least_room) std::free(line_buffer);
  line_buffer = room;
  line_buffer_cap = static_cast<int32_t>(cap);
  return true;
}

int count_cells(const char* text) {
  int n = 0;
  while (static_cast<unsigned char>(text[n]) >= 0x20) ++n;
  // Two bytes make a cell, so an odd last byte is dropped: 5 bytes count as 2.
  return n / 2;
}
