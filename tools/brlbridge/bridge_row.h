// What the braille display shows: the cells and cursor the editor last sent
// (as the device simulator's receiver keeps them) turned into BrlAPI's dots,
// ISO/TR 11548-1 (bit n-1 is dot n), for a display of a given width. A
// display wider than the editor's window shows blank cells after it; cells
// that do not fit a narrower display are counted, so that the bridge can
// say so.
//
// State owned: none; the caller owns each BridgeRow.
// Invariants: row.columns is 0..BRIDGE_ROW_CAP; row.cursor is 0 (none) or
// 1..row.columns.
// Calls: the device simulator's wire helpers (sim_dots_of).
#pragma once

#include <cstdint>

#include "tools/devsim/device_wire.h"

constexpr int BRIDGE_ROW_CAP = 256;  // widest display the bridge drives

struct BridgeRow {
  uint8_t dots[BRIDGE_ROW_CAP];  // one ISO/TR 11548-1 pattern per display cell
  int columns;                   // cells of the display
  int cursor;                    // BrlAPI's cursor: 0 none, else the cell from 1
  int hidden;                    // cells of the editor's window beyond the display
};

// Builds the row for a display of columns cells from what the editor sent,
// reading device bytes in the given layout (SIM_LAYOUT_*). The cursor cell
// also shows all eight dots when the editor marks it so (the cursor at or
// beyond the line width).
void bridge_build_row(const SimDisplay* display, int layout, int columns, BridgeRow* row);
