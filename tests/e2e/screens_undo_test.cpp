// Undo and redo from the keyboard: Ctrl+Z and Ctrl+Y arrive as keys (never
// as a suspend), in both edit screens; a run of typed cells is one step;
// each says what it undid, or that there is nothing; the whole-document
// commands end the history with a message.
#include <string>

#include "tests/e2e/screens_fixture.h"
#include "tests/support/editor_session.h"

namespace screens_test {
namespace {

const std::string kUndo = "\x1a";
const std::string kRedo = "\x19";

std::string message(int n) { return zodi_test::kit_message(n); }

TEST(ScreensUndo, EveryChangeBackAndForthInBothScreens) {
  EditorRun ed;
  ed.start("A B \r\nC \r\n", "-i=1\n");
  // In cell entry: two cells (one step), then a line break (another).
  ed.keys("fd.f.\r");
  ed.keys(kUndo);
  ASSERT_TRUE(ed.shows(24, message(162))) << ed.screen();
  ed.keys(kUndo);
  ASSERT_TRUE(ed.shows(24, message(161))) << ed.screen();
  ed.keys(kUndo);
  ASSERT_TRUE(ed.shows(24, message(167))) << ed.screen();
  EXPECT_TRUE(ed.line_is(kA + kI)) << ed.screen();  // the line as it was, the cursor back at its start
  ed.keys(kRedo);
  ASSERT_TRUE(ed.shows(24, message(168))) << ed.screen();
  // On the main screen: Del of a cell, then undone.
  ed.keys(std::string("\t") + kDown + kDel);
  ed.keys("\t");
  ed.keys(kUndo);
  ASSERT_TRUE(ed.shows(24, message(163))) << ed.screen();
  ed.keys(kUndo);
  ASSERT_TRUE(ed.shows(24, message(161))) << ed.screen();
  EXPECT_EQ(ed.save_and_quit(), "A B \r\nC \r\n");
}

TEST(ScreensUndo, RedoAllGivesTheFinalDocument) {
  EditorRun ed;
  ed.start("A \r\n", "-i=1\n");
  ed.keys(std::string("fd.\r") + "\tC" + kDown + kCtrlDel + "\t" + kEnd + "f.");
  for (int i = 0; i < 8; ++i) ed.keys(kUndo);
  ASSERT_TRUE(ed.shows(24, message(167))) << ed.screen();
  for (int i = 0; i < 8; ++i) ed.keys(kRedo);
  ASSERT_TRUE(ed.shows(24, message(169))) << ed.screen();
  std::string redone = ed.save_and_quit();

  EditorRun plain;
  plain.start("A \r\n", "-i=1\n");
  plain.keys(std::string("fd.\r") + "\tC" + kDown + kCtrlDel + "\t" + kEnd + "f.");
  EXPECT_EQ(redone, plain.save_and_quit());
}

TEST(ScreensUndo, AWholeDocumentCommandEndsTheHistory) {
  EditorRun ed;
  ed.start("A B \r\n", "-i=1\n");
  ed.keys("f.\t");
  ed.keys(F(6));
  ed.keys("F3218\r");
  ASSERT_TRUE(ed.shows(23, message(170))) << ed.screen();
  ed.keys("\t");
  ed.keys(kUndo);
  ASSERT_TRUE(ed.shows(24, message(167))) << ed.screen();
  EXPECT_EQ(ed.save_and_quit(), "A A B \r\n");
}

}  // namespace
}  // namespace screens_test
