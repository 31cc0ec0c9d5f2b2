// Reading a line wider than the 80-column screen row on the edit screen:
// row 3 shows the window of 40 cells that holds the cursor, moving on by 20
// cells as the cursor goes past its end, and nothing of the line ever runs
// on into row 4.
#include "tests/e2e/screens_fixture.h"

namespace {

using namespace screens_test;

std::string repeated(int n, const std::string& unit) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

TEST(QaDisplay, RowThreeScrollsSoThatTheCursorCellIsAlwaysSeen) {
  EditorRun ed;
  ed.start(repeated(20, "A ") + repeated(20, "B ") + repeated(5, "C ") + "\r\nB \r\n", "", {}, 99);
  ASSERT_TRUE(ed.line_is(repeated(20, kA) + repeated(20, kI))) << ed.screen();
  EXPECT_EQ(ed.run.screen().row(4), "") << ed.screen();
  // End: the cursor after cell 45 stands in the window from cell 20.
  ed.keys(kEnd);
  ASSERT_TRUE(ed.line_is(repeated(20, kI) + repeated(5, kU))) << ed.screen();
  ed.run.pump(100);
  EXPECT_EQ(ed.run.screen().cursor_col(), 2 * (45 - 20) + 1) << ed.screen();
  EXPECT_EQ(ed.run.screen().row(4), "") << ed.screen();
  // Home brings the first window back; Right past cell 39 moves on again.
  ed.keys(kHome);
  ASSERT_TRUE(ed.line_is(repeated(20, kA) + repeated(20, kI))) << ed.screen();
  for (int i = 0; i < 40; ++i) ed.keys(kRight);
  ASSERT_TRUE(ed.line_is(repeated(20, kI) + repeated(5, kU))) << ed.screen();
  ed.run.pump(100);
  EXPECT_EQ(ed.run.screen().cursor_col(), 2 * (40 - 20) + 1) << ed.screen();
  // A short line after it is shown from its start, alone on its row.
  ed.keys(kDown);
  ASSERT_TRUE(ed.line_is(kI)) << ed.screen();
  EXPECT_EQ(ed.run.screen().row(4), "") << ed.screen();
  ed.quit();
}

}  // namespace
