// Reading a line wider than the 80-column screen row on the edit screen:
// its rest runs on into row 4, and moving to a shorter line leaves nothing
// of it standing there.
#include "tests/e2e/screens_fixture.h"

namespace {

using namespace screens_test;

std::string repeated(int n, const std::string& unit) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

TEST(QaDisplay, ALongLineLeavesNothingOnTheNextRowWhenTheCursorMovesOn) {
  EditorRun ed;
  ed.start(repeated(45, "A ") + "\r\nB \r\n" + repeated(44, "C ") + "\r\n", "", {}, 99);
  ASSERT_TRUE(ed.line_is(repeated(40, kA))) << ed.screen();
  EXPECT_TRUE(ed.shows(4, repeated(5, kA))) << ed.screen();
  ed.keys(kDown);
  ASSERT_TRUE(ed.line_is(kI)) << ed.screen();
  ed.run.pump(100);
  EXPECT_EQ(ed.run.screen().row(4), "") << ed.screen();
  ed.keys(kDown);
  ASSERT_TRUE(ed.line_is(repeated(40, kU))) << ed.screen();
  ed.run.pump(100);
  EXPECT_EQ(ed.run.screen().row(4), repeated(4, kU)) << ed.screen();
  ed.keys(kUp);
  ed.keys(kUp);
  ASSERT_TRUE(ed.line_is(repeated(40, kA))) << ed.screen();
  ed.run.pump(100);
  EXPECT_EQ(ed.run.screen().row(4), repeated(5, kA)) << ed.screen();
  ed.quit();
}

}  // namespace
