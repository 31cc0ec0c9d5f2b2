// The page view of the position model (see show_page in position.h): kept
// apart so that the moves and edits link without the line display.
#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/document/position.h"

void show_page() {
  if (line_no != 0) {
    clear_lines(3, 22);
    return;
  }
  // Eighteen lines from the page's first, whatever the page's length: a
  // shorter page shows the first lines of the next one below it.
  int32_t start = line_start;
  for (int n = 0; n < 18 && start < document_length(); ++n) {
    StoreLine l = line_at(start);
    int64_t length = l.next - l.start;
    if (!line_buffer_room(length)) length = line_buffer_cap - 1;
    (void)store_read(&work, l.start, line_buffer, length);
    line_buffer[length] = '\0';
    show_line(static_cast<int16_t>(3 + n), 0);
    if (l.end_kind == STORE_LINE_END_NONE) break;
    start = static_cast<int32_t>(l.next);
  }
  publish_position();
}
