// The bridge's key map and display row: every device key of the protocol
// has a BRLTTY command or key that produces it, chords keep their dots, and
// the row fits the editor's window to the display.
#include <gtest/gtest.h>

#include <brlapi.h>

#include <set>
#include <tuple>

#include "tools/brlbridge/bridge_keys.h"
#include "tools/brlbridge/bridge_row.h"

namespace {

constexpr uint64_t CMD = BRLAPI_KEY_TYPE_CMD;

std::tuple<int, int, int> as_tuple(DeviceEvent e) { return {e.group, e.code, e.extra}; }

TEST(BridgeKeys, EveryDeviceKeyHasADisplayCommand) {
  const std::tuple<int, int, int> device_keys[] = {
      {0, 0, 0x40}, {0, 0, 0x80}, {0, 0, 0x41}, {0, 0, 0x82}, {0, 0, 1}, {0, 0, 4},
      {0, 0, 2}, {0, 0, 8}, {2, 1, 0}, {2, 2, 0}, {2, 4, 0}, {2, 8, 0}, {2, 0x0C, 0},
      {2, 0x10, 0}, {2, 0x40, 0}, {3, 1, 0}, {3, 2, 0}, {3, 4, 0}, {3, 8, 0}, {3, 5, 0},
      {3, 6, 0}, {3, 9, 0}, {3, 0x0A, 0}, {3, 3, 0}, {3, 0x0C, 0}, {3, 0x0D, 0}};
  std::set<std::tuple<int, int, int>> produced;
  for (int i = 0; i < bridge_binding_count; ++i) {
    DeviceEvent e{};
    ASSERT_TRUE(bridge_key_event(bridge_key_bindings[i].key_code, nullptr, &e))
        << bridge_key_bindings[i].name;
    EXPECT_EQ(as_tuple(e), as_tuple(bridge_key_bindings[i].event)) << bridge_key_bindings[i].name;
    produced.insert(as_tuple(e));
  }
  for (auto key : device_keys)
    EXPECT_TRUE(produced.count(key)) << std::get<0>(key) << "/" << std::get<1>(key) << "/"
                                     << std::get<2>(key);
}

TEST(BridgeKeys, ArgumentsAndCharacters) {
  uint8_t table[BRIDGE_TEXT_TABLE_SIZE] = {};
  table['g'] = 0x1B;  // dots 1 2 4 5
  table['a'] = 0x01;
  struct Case {
    uint64_t code;
    bool mapped;
    std::tuple<int, int, int> event;
  } cases[] = {
      {CMD | BRLAPI_KEY_CMD_ROUTE | 0, true, {4, 1, 0}},             // first cell is key 1
      {CMD | BRLAPI_KEY_CMD_ROUTE | 39, true, {4, 40, 0}},
      {CMD | BRLAPI_KEY_CMD_ROUTE | 255, false, {}},                 // no key number 256
      {CMD | BRLAPI_KEY_CMD_PASSDOTS | 0x13, true, {1, 0x46, 0}},   // dots 1 2 5
      {CMD | BRLAPI_KEY_CMD_PASSDOTS | 0x40, true, {1, 0x01, 0}},   // dot 7: space
      {CMD | BRLAPI_KEY_CMD_PASSDOTS | 0x80, true, {1, 0x10, 0}},   // dot 8: Enter
      {CMD | BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_DOTC, true, {1, 0x01, 0}},  // space bar
      {CMD | BRLAPI_KEY_CMD_PASSDOTS | 0, false, {}},
      {'g', true, {1, 0x66, 0}},                                      // through the table
      {BRLAPI_KEY_SYM_UNICODE | 'a', true, {1, 0x02, 0}},
      {' ', true, {1, 0x01, 0}},                                      // blank cell: space
      {BRLAPI_KEY_SYM_UNICODE | 0x2809, true, {1, 0x22, 0}},          // U+2809: dots 1 4
      {BRLAPI_KEY_SYM_UNICODE | 0x3042, false, {}},                   // no dots for it
      {CMD | BRLAPI_KEY_CMD_LNDN | BRLAPI_KEY_FLG_TOGGLE_ON, true, {3, 2, 0}},
      {BRLAPI_KEY_SYM_DELETE | BRLAPI_KEY_FLG_CONTROL, true, {2, 0x0C, 0}},
      {CMD | BRLAPI_KEY_CMD_FREEZE, false, {}},
  };
  for (const Case& c : cases) {
    DeviceEvent e{};
    EXPECT_EQ(bridge_key_event(c.code, table, &e), c.mapped) << std::hex << c.code;
    if (c.mapped) {
      EXPECT_EQ(as_tuple(e), c.event) << std::hex << c.code;
    }
  }
}

TEST(BridgeRow, FitsTheWindowToTheDisplay) {
  SimDisplay d;
  sim_display_reset(&d);
  d.width = 4;
  const uint8_t sent[4] = {0x02, 0x10, 0x01, 0xE0};  // DotByte: dot 1, dot 8, dot 7, dots 4 5 6
  for (int i = 0; i < 4; ++i) d.cells[i] = sent[i];
  d.cursor = 1;
  d.cursor_dots = DEVICE_CURSOR_DOT_BYTE;
  BridgeRow row;
  bridge_build_row(&d, SIM_LAYOUT_DOTBYTE, 6, &row);  // wider display: padded
  const uint8_t want[6] = {0x01, 0x80, 0x40, 0x38, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row.dots[i], want[i]) << i;
  EXPECT_EQ(row.cursor, 2);
  EXPECT_EQ(row.hidden, 0);

  // ColumnDotByte, the cursor beyond the line's width, a narrower display.
  d.cells[0] = 0x80;  // dot 8
  d.cells[1] = 0x08;  // dot 7
  d.cursor = 1;
  d.cursor_dots = DEVICE_CURSOR_FULL;
  bridge_build_row(&d, SIM_LAYOUT_COLUMN, 3, &row);
  EXPECT_EQ(row.dots[0], 0x80);
  EXPECT_EQ(row.dots[1], 0xFF);
  EXPECT_EQ(row.hidden, 1);
  d.cursor = 3;  // on a cell the display cannot show: no cursor
  bridge_build_row(&d, SIM_LAYOUT_COLUMN, 3, &row);
  EXPECT_EQ(row.cursor, 0);
}

}  // namespace
