// Leaving cell entry for another screen with a function key, as a user does
// in the middle of a line: the line and every line after it stay in the
// document, and the screen that opens is the one the key names.
#include "tests/e2e/screens_fixture.h"
#include "tests/support/editor_session.h"

namespace {

using namespace screens_test;

TEST(QaSwitch, SearchKeyFromCellEntryOpensThePatternAndKeepsTheLines) {
  EditorRun ed;
  ed.start("A B \r\nC \r\nA A \r\n");
  ed.keys(F(3));
  ASSERT_TRUE(ed.shows(1, zodi_test::kit_message(3))) << ed.screen();
  ed.keys(kRight);
  ed.keys(F(4));
  ASSERT_TRUE(ed.shows(1, zodi_test::kit_message(4))) << ed.screen();
  EXPECT_TRUE(ed.line_is("")) << "row 3 holds the (empty) pattern" << ed.screen();
  // The pattern "C " is searched forward and found on the second line.
  ed.keys("fj.");
  ed.keys(kDown);
  EXPECT_TRUE(ed.at(1, 2, 1)) << ed.screen();
  EXPECT_EQ(ed.save_and_quit(), "A B \r\nC \r\nA A \r\n");
}

TEST(QaSwitch, CellEntryKeyFromThePatternEditsTheLineNotThePattern) {
  EditorRun ed;
  ed.start("A B \r\nC \r\n");
  ed.keys(F(4));
  ASSERT_TRUE(ed.shows(1, zodi_test::kit_message(4))) << ed.screen();
  ed.keys("fj.");
  ASSERT_TRUE(ed.line_is(kU)) << ed.screen();
  ed.keys(F(3));
  ASSERT_TRUE(ed.shows(1, zodi_test::kit_message(3))) << ed.screen();
  EXPECT_TRUE(ed.line_is(kA + kI)) << "row 3 holds the document's line" << ed.screen();
  // A cell typed now overwrites the line's first cell; the pattern is kept
  // for the repeated search.
  ed.keys("fd.");
  EXPECT_TRUE(ed.line_is(kI + kI)) << ed.screen();
  ed.keys(kTab);
  ed.keys(kCtrlDown);
  EXPECT_TRUE(ed.at(1, 2, 1)) << ed.screen();
  EXPECT_EQ(ed.save_and_quit(), "B B \r\nC \r\n");
}

// A cell inserted in the middle of a line, then a key that leaves cell
// entry, back to editing and the save: every line is there once, with the
// new cell.
TEST(QaSwitch, EveryScreenKeyFromCellEntryKeepsTheEditedLine) {
  struct Case {
    const char* name;
    std::string away;  // leaves cell entry
    std::string back;  // comes back to the edit screen
  } cases[] = {
      {"edit screen", F(2), ""},
      {"settings", F(5), kTab},
      {"file menu", F(6), kTab},
      {"save", F(8), ""},
      {"help", F(1), "x"},
      {"search pattern", F(4), kTab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.start("A B \r\nC \r\nA A \r\n", "-i=1\r\n");
    ed.keys(kDown);
    ed.keys(F(3));
    ASSERT_TRUE(ed.shows(1, zodi_test::kit_message(3))) << ed.screen();
    ed.keys("fd.");
    ASSERT_TRUE(ed.line_is(kI + kU)) << ed.screen();
    ed.keys(c.away);
    ed.run.pump(300);
    ed.keys(c.back);
    ed.run.pump(300);
    ed.keys(F(2));
    EXPECT_TRUE(ed.at(1, 2, 2)) << ed.screen();
    EXPECT_EQ(ed.save_and_quit(), "A B \r\nB C \r\nA A \r\n");
  }
}

}  // namespace
