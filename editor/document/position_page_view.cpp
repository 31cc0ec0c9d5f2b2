// The page view of the position model (see show_page in position.h): kept
// apart so that the scans and splices link without the line display.
#include <cstdio>

#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/document/position.h"
#include "editor/ground/editor_state.h"

void show_page() {
  if (line_no != 0) {
    clear_lines(3, 22);
    return;
  }
  long noted = std::ftell(work_file);
  for (int n = 0; n < 18; ++n) {
    if (read_line(line_buffer, LINE_BUFFER_CAP, work_file) == 0) break;
    show_line(static_cast<int16_t>(3 + n), 0);
  }
  std::fseek(work_file, noted, SEEK_SET);
}

