// The display's row.
#include "tools/brlbridge/bridge_row.h"

#include <cstring>

// Clears the row first, so cells past the editor's window stay blank, then converts the cells that
// fit and places the cursor over them.
void bridge_build_row(const SimDisplay* display, int layout, int columns, BridgeRow* row) {
  if (columns < 0) columns = 0;
  if (columns > BRIDGE_ROW_CAP) columns = BRIDGE_ROW_CAP;
  std::memset(row, 0, sizeof *row);
  row->columns = columns;
  int shown = display->width < columns ? display->width : columns;
  for (int i = 0; i < shown; ++i) row->dots[i] = sim_dots_of(display->cells[i], layout);
  row->hidden = display->width - shown;
  int at = display->cursor;
  // A cursor outside the shown cells leaves row->cursor at 0, none; index 4 becomes 5.
  if (at >= 0 && at < shown) {
    row->cursor = at + 1;
    if (display->cursor_dots == DEVICE_CURSOR_FULL) row->dots[at] = 0xFF;
  }
}
