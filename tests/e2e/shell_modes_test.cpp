// Moving between the screens as a user does: F2 to F8 from any screen, Tab
// back to the edit screen, help with F1 and back, Ctrl+Q to end.
#include <gtest/gtest.h>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// The title on row 1.
bool title_is(EditorSession& s, int message) {
  for (int i = 0; i < 100; ++i) {
    if (s.screen().row(1).find(kit_message(message)) != std::string::npos) return true;
    s.run().pump(20);
  }
  std::fprintf(stderr, "row 1 is \"%s\", not message %d\n", s.screen().row(1).c_str(), message);
  return false;
}

TEST(ShellModes, FunctionKeysSwitchScreensFromAnywhere) {
  EditorSession s;
  write_file(s.folder().file("book.zdi"), make_document("A B \r\n"));
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(title_is(s, 2));
  struct Step {
    std::string keys;
    int title;
  } steps[] = {
      {keys::F(5), 5}, {keys::kTab, 2},  {keys::F(3), 3}, {keys::F(6), 6}, {keys::kTab, 2},
      {keys::F(4), 4}, {keys::F(5), 5},  {keys::F(2), 2}, {keys::F(3), 3}, {keys::kTab, 2},
  };
  for (const Step& step : steps) {
    s.type(step.keys);
    EXPECT_TRUE(title_is(s, step.title)) << "after a key leading to mode " << step.title;
  }
  s.type(keys::kCtrlQ);
  EXPECT_TRUE(s.wait_for(kit_message(0)));
  EXPECT_EQ(s.finish(), 0);
}

TEST(ShellModes, HelpOfAScreenAndBack) {
  EditorSession s;
  ASSERT_TRUE(s.start({}));
  ASSERT_TRUE(title_is(s, 2));
  s.type(keys::F(1));
  ASSERT_TRUE(s.wait_for(kit_message(92)));
  EXPECT_TRUE(s.screen().contains("Ctrl+Del"));  // a line of the edit screen's help
  // The key closes the help; the edit screen then draws its title again.
  size_t mark = s.run().output().size();
  s.type("x");
  ASSERT_TRUE(s.run().wait_output(kit_message(2), 5000, mark));
  // The settings screen's own help.
  s.type(keys::F(5));
  ASSERT_TRUE(title_is(s, 5));
  s.type("H");
  ASSERT_TRUE(s.wait_for(kit_message(92)));
  EXPECT_TRUE(s.screen().contains("打鍵時間を測る"));
  mark = s.run().output().size();
  s.type("x");
  ASSERT_TRUE(s.run().wait_output(kit_message(5), 5000, mark));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

TEST(ShellModes, SaveAndOpenReturnToTheEditScreen) {
  EditorSession s;
  write_file(s.folder().file("book.zdi"), make_document("A B \r\n"));
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(title_is(s, 2));
  s.type(keys::F(8));
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  ASSERT_TRUE(title_is(s, 123));  // back after a sub-operation
  s.type(keys::F(7));
  ASSERT_TRUE(s.wait_for(kit_message(7)));
  s.type(keys::kEnter);  // no name: back at once
  ASSERT_TRUE(title_is(s, 123));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

TEST(ShellModes, ScriptedInputEndsAtItsEnd) {
  // Keys from a pipe instead of a terminal: when they run out, every read is
  // Esc, so the run ends with the document untouched and the work kept.
  zodi_test::EditorFolder folder;
  std::string doc = make_document("A B \r\n");
  write_file(folder.file("book.zdi"), doc);
  zodi_test::PtyRunner r;
  zodi_test::RunOptions o;
  o.program = zodi_test::kit_program("zodi");
  o.args = {"book.zdi"};
  o.env = {{"ZODI_BASE", folder.base()}};
  o.cwd = folder.path();
  o.stdin_pipe = true;
  ASSERT_TRUE(r.start(o));
  r.send("d.");  // dot 2 over the first cell
  r.close_input();
  EXPECT_EQ(r.wait_exit(10000), 0);
  EXPECT_EQ(zodi_test::read_file(folder.file("book.zdi")), doc);
  EXPECT_EQ(zodi_test::read_file(folder.work_copy()), make_document("1 B \r\n"));
  EXPECT_TRUE(r.screen().contains(kit_message(10)));
}

}  // namespace
