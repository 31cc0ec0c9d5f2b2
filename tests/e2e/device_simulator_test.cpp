// The braille device simulator as a user runs it: zodi-devsim in one
// terminal, the editor in another, joined by a Unix socket. The user reads
// the line in Unicode braille on the simulator, routes the cursor, types a
// chord on the simulator's keys, ends and saves, all from the simulator.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/device_player.h"
#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

using zodi_test::EditorFolder;
using zodi_test::PtyRunner;
using zodi_test::RunOptions;

namespace {

using device_e2e::kWaitMs;

TEST(DeviceSimulator, AWholeSessionFromTheSimulatorsKeys) {
  EditorFolder folder;
  std::string doc = folder.file("book.zdi");
  std::string sock = folder.file("device.sock");
  ASSERT_TRUE(zodi_test::write_file(doc, zodi_test::make_document("A B C \r\nX Y \r\n")));
  ASSERT_TRUE(zodi_test::write_file(folder.config(), "-x=1\n-y=1\n-z=20\n-i=1\n"));

  PtyRunner sim;
  RunOptions s;
  s.program = std::string(ZODI_TOOLS_DIR) + "/zodi-devsim";
  s.args = {"--listen", sock, "--width", "20"};
  ASSERT_TRUE(sim.start(s));
  ASSERT_TRUE(sim.wait_for("waiting for the editor", kWaitMs)) << sim.screen().text();

  PtyRunner editor;
  RunOptions e = device_e2e::editor_options(folder, doc, sock);
  ASSERT_TRUE(editor.start(e));

  // The first line with the cursor (dots 7 and 8) on its first cell: A B C
  // are dots 1, 12 and 14; the rest of the 20 cells are blank.
  auto shows = [&](const std::string& cells) {
    for (int waited = 0; waited < kWaitMs; waited += 10) {
      editor.pump(0);
      sim.pump(10);
      if (sim.screen().row(3) == "  " + cells) return true;
    }
    return false;
  };
  const std::string blank = "\u2800";
  std::string rest17;
  for (int i = 0; i < 17; ++i) rest17 += blank;
  ASSERT_TRUE(shows("\u28C1\u2803\u2809" + rest17)) << sim.screen().text();
  EXPECT_TRUE(sim.screen().contains("connected"));

  // Routing key 4: after the last cell; then the chord of dots 1 2 (B).
  sim.send("r4\r");
  ASSERT_TRUE(shows("\u2801\u2803\u2809\u28C0" + rest17.substr(3))) << sim.screen().text();
  sim.send("fd ");
  ASSERT_TRUE(shows("\u2801\u2803\u2809\u2803\u28C0" + rest17.substr(6))) << sim.screen().text();

  // Down to the next line and back up; the row below the cells spells
  // them in Braille ASCII.
  auto spells = [&](const std::string& text, bool want) {
    for (int waited = 0; waited < kWaitMs; waited += 10) {
      editor.pump(0);
      sim.pump(10);
      if ((sim.screen().row(5) == "  " + text) == want) return true;
    }
    return false;
  };
  sim.send("\x1b[B");
  ASSERT_TRUE(spells("XY", true)) << sim.screen().text();
  sim.send("\x1b[A");
  ASSERT_TRUE(spells("ABCB", true)) << sim.screen().text();

  // The device's Esc ends editing and the question shows on the display;
  // the device's Enter answers it: save.
  sim.send("\x1b");
  ASSERT_TRUE(spells("ABCB", false)) << sim.screen().text();
  sim.send("\r");
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0) << editor.screen().text();
  EXPECT_EQ(zodi_test::read_file(doc), zodi_test::make_document("A B C B \r\nX Y \r\n"));

  sim.send("\x03");  // Ctrl+C leaves the simulator
  EXPECT_EQ(sim.wait_exit(kWaitMs), 0);
  struct termios now;
  ASSERT_TRUE(sim.terminal_modes(&now));
  EXPECT_EQ(now.c_lflag & (ECHO | ICANON), sim.initial_modes().c_lflag & (ECHO | ICANON));
}

}  // namespace
