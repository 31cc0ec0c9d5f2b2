// The test support itself: the screen model follows the sequences the
// programs print, and the runner drives a program under a terminal.
#include <gtest/gtest.h>

#include "tests/support/pty_runner.h"
#include "tests/support/screen_model.h"
#include "tests/support/temp_dir.h"

using zodi_test::PtyRunner;
using zodi_test::RunOptions;
using zodi_test::ScreenModel;

// Checks the screen model by feeding it fixed byte strings and reading rows back, then checks the
// runner with small system programs. The runner tests wait for visible text or for the exit before
// they judge, so they do not depend on how fast the program starts.
TEST(ScreenModel, PositionsEraseAndSavedCursor) {
  ScreenModel s;
  // xy fills columns 5 and 6, so column 7 is saved and the mark lands there after the restore.
  s.feed("hello\x1b[3;5Hxy\x1b[s\x1b[1;1H\x1b[0K\x1b[u!");
  EXPECT_EQ(s.row(1), "");
  EXPECT_EQ(s.row(3), "    xy!");
  s.feed("\x1b[3;6H\x1b[K");
  EXPECT_EQ(s.row(3), "    x");
}

TEST(ScreenModel, WideCharactersTakeTwoColumns) {
  ScreenModel s;
  // The wide character takes columns 1 and 2 and a takes 3, so column 4 follows without a gap.
  s.feed("\xe3\x81\x82" "a\x1b[1;4Hb");  // あ a, then column 4
  EXPECT_EQ(s.row(1), "\xe3\x81\x82" "ab");
  // Split across feeds.
  s.feed("\x1b[2;1H\xe6");
  s.feed("\x97\xa5");  // 日
  EXPECT_EQ(s.row(2), "\xe6\x97\xa5");
  EXPECT_EQ(s.cursor_col(), 3);
}

TEST(ScreenModel, LineFeedAtBottomScrolls) {
  ScreenModel s;
  // The line feed on row 25 scrolls by one, which moves last to row 24 and drops top.
  s.feed("top\x1b[25;1Hlast\r\nnew");
  EXPECT_EQ(s.row(1), "");
  EXPECT_EQ(s.row(24), "last");
  EXPECT_EQ(s.row(25), "new");
}

TEST(PtyRunner, RunsUnderATerminalAndSeesKeys) {
  PtyRunner r;
  RunOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", "[ -t 0 ] && echo TTY; read line; echo got:$line; exit 3"};
  ASSERT_TRUE(r.start(o));
  ASSERT_TRUE(r.wait_for("TTY"));
  r.send("abc\r");
  // The terminal's echo shows only abc, so the prefix proves that the shell read the line.
  EXPECT_TRUE(r.wait_for("got:abc"));
  EXPECT_EQ(r.wait_exit(), 3);
}

TEST(PtyRunner, EnvironmentAndPipedInput) {
  zodi_test::TempDir dir;
  PtyRunner r;
  RunOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", "echo base=$ZODI_BASE; cat; echo done"};
  o.env = {{"ZODI_BASE", dir.path() + "/zodi."}};
  o.stdin_pipe = true;
  ASSERT_TRUE(r.start(o));
  r.send("piped\n");
  // cat ends only at the end of input; without this the shell would not reach its last echo.
  r.close_input();
  EXPECT_EQ(r.wait_exit(), 0);
  EXPECT_TRUE(r.screen().contains("base=" + dir.path() + "/zodi."));
  EXPECT_TRUE(r.screen().contains("piped"));
  EXPECT_TRUE(r.screen().contains("done"));
}

TEST(PtyRunner, KillsAProgramStillRunningAtTheEnd) {
  pid_t pid;
  {
    PtyRunner r;
    RunOptions o;
    o.program = "/bin/sleep";
    o.args = {"60"};
    ASSERT_TRUE(r.start(o));
    pid = r.pid();
    EXPECT_EQ(r.wait_exit(100), -1);
  }
  // Signal 0 only tests whether the process exists. One killed but not reaped would still be
  // found.
  EXPECT_NE(kill(pid, 0), 0);
}
