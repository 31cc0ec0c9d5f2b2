// The terminal's cursor position report, as console input picks it out of
// the keys: whole reports only, with their row and column.
#include "platform/console_in.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CursorReport, WholeReportsOnly) {
  struct Case {
    std::string bytes;
    int length, row, col;  // length 0: not a report
  } cases[] = {
      {"\x1b[1;3R", 6, 1, 3},
      {"\x1b[25;80Rxyz", 8, 25, 80},
      {"\x1b[1;3", 0, 0, 0},     // not yet whole
      {"\x1b[;3R", 0, 0, 0},     // no row
      {"\x1b[12R", 0, 0, 0},     // one number: a key (F3 in some terminals)
      {"\x1b[1;2A", 0, 0, 0},    // Shift+Up
      {"a\x1b[1;3R", 0, 0, 0},   // not at the start
  };
  for (const Case& c : cases) {
    int row = 0, col = 0;
    int n = cursor_report_length(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &row, &col);
    EXPECT_EQ(n, c.length) << c.bytes.substr(1);
    if (c.length > 0) {
      EXPECT_EQ(row, c.row);
      EXPECT_EQ(col, c.col);
    }
  }
}

}  // namespace
