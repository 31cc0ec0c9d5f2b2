// A terminal smaller than 80 x 25: named at start, where a key goes on once
// it has been made larger, and whenever it is made smaller while the editor
// runs; said again when the size is enough.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/editor_session.h"
#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using zodi_test::kit_message;
namespace keys = zodi_test::keys;

zodi_test::RunOptions editor_on(const zodi_test::EditorFolder& folder, int rows, int columns) {
  zodi_test::RunOptions o;
  o.program = zodi_test::kit_program("zodi");
  o.args = {"book.zdi"};
  o.env["ZODI_BASE"] = folder.base();
  o.cwd = folder.path();
  o.rows = rows;
  o.columns = columns;
  return o;
}

TEST(TerminalSize, ASmallTerminalIsNamedAtStartAndAKeyGoesOn) {
  zodi_test::EditorFolder folder;
  zodi_test::PtyRunner run;
  ASSERT_TRUE(run.start(editor_on(folder, 20, 60)));
  ASSERT_TRUE(run.wait_for(kit_message(184, {"60", "20"}))) << run.screen().text();
  EXPECT_TRUE(run.wait_for(kit_message(186)));
  EXPECT_FALSE(run.screen().contains(kit_message(2)));  // waits for the key
  run.send("x");
  EXPECT_TRUE(run.wait_for(kit_message(2))) << run.screen().text();
  EXPECT_FALSE(run.screen().contains(kit_message(186))) << "the key line goes with its key\n" << run.screen().text();
  run.send(keys::kEsc);
  EXPECT_EQ(run.wait_exit(), 0);
}

TEST(TerminalSize, MadeSmallerWhileEditingAndLargerAgain) {
  zodi_test::EditorFolder folder;
  ASSERT_TRUE(zodi_test::write_file(folder.file("book.zdi"), zodi_test::make_document("A \r\nB \r\nC \r\n")));
  zodi_test::PtyRunner run;
  ASSERT_TRUE(run.start(editor_on(folder, 25, 80)));
  ASSERT_TRUE(run.wait_for(kit_message(2)));
  EXPECT_FALSE(run.screen().contains(kit_message(184, {"80", "25"})));
  run.resize(24, 70);
  run.send(keys::kDown);
  EXPECT_TRUE(run.wait_for(kit_message(184, {"70", "24"}))) << run.screen().text();
  run.resize(30, 100);
  run.send(keys::kUp);
  EXPECT_TRUE(run.wait_for(kit_message(185))) << run.screen().text();
  run.send(keys::kEsc);
  EXPECT_EQ(run.wait_exit(), 0);
}

}  // namespace
