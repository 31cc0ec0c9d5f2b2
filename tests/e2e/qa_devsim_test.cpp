// The device simulator's screen on an 80-column terminal with an 80-cell
// display, as a user reads and clicks it: no row wraps, the cells stand in
// rows of equal length with the cursor mark and Braille ASCII under each,
// and a click on a cell of the second row routes the editor's cursor there.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/device_player.h"
#include "tests/support/pty_runner.h"
#include "tests/support/screen_model.h"
#include "tests/support/temp_dir.h"

namespace {

using device_e2e::kWaitMs;

// Columns a UTF-8 row takes on the terminal.
int columns(const std::string& row) {
  int width = 0;
  for (size_t i = 0; i < row.size();) {
    unsigned char c = static_cast<unsigned char>(row[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int k = 1; k < len && i + k < row.size(); ++k) cp = (cp << 6) | (row[i + k] & 0x3F);
    width += zodi_test::char_width(cp);
    i += len;
  }
  return width;
}

TEST(QaDevsim, AnEightyCellDisplayFitsTheTerminalAndRoutesFromItsSecondRow) {
  zodi_test::EditorFolder folder;
  std::string doc = folder.file("book.zdi");
  std::string sock = folder.file("device.sock");
  std::string line;
  for (int i = 0; i < 45; ++i) line += "A ";
  ASSERT_TRUE(zodi_test::write_file(doc, zodi_test::make_document(line + "\r\n", 99)));
  ASSERT_TRUE(zodi_test::write_file(folder.config(), "-x=1\n-y=1\n-z=80\n"));

  zodi_test::PtyRunner sim;
  zodi_test::RunOptions s;
  s.program = std::string(ZODI_TOOLS_DIR) + "/zodi-devsim";
  s.args = {"--listen", sock, "--width", "80"};
  ASSERT_TRUE(sim.start(s));
  ASSERT_TRUE(sim.wait_for("waiting for the editor", kWaitMs)) << sim.screen().text();

  zodi_test::PtyRunner editor;
  ASSERT_TRUE(editor.start(device_e2e::editor_options(folder, doc, sock)));
  // Two rows of 40 cells: row 3 begins with the cursor on the first cell
  // (dots 1 7 8), row 6 holds the cells 41 to 80.
  const std::string dot1 = "\u2801";
  auto settled = [&]() {
    for (int waited = 0; waited < kWaitMs; waited += 10) {
      editor.pump(0);
      sim.pump(10);
      if (sim.screen().row(3).rfind("  \u28C1" + dot1, 0) == 0 && sim.screen().row(6).rfind("  " + dot1, 0) == 0)
        return true;
    }
    return false;
  };
  ASSERT_TRUE(settled()) << sim.screen().text();
  for (int r = 1; r <= zodi_test::ScreenModel::kRows; ++r) {
    EXPECT_LT(columns(sim.screen().row(r)), zodi_test::ScreenModel::kCols)
        << "row " << r << " fills the terminal and wraps:\n" << sim.screen().text();
  }
  EXPECT_TRUE(sim.screen().contains("Ctrl+C quits")) << sim.screen().text();

  // A click (SGR mouse report) on the fifth cell of the second row: cell 45.
  sim.send("\x1b[<0;7;6M");
  bool marked = false;
  for (int waited = 0; waited < kWaitMs && !marked; waited += 10) {
    editor.pump(0);
    sim.pump(10);
    marked = sim.screen().row(7) == "      ^";
  }
  EXPECT_TRUE(marked) << sim.screen().text();
  editor.send("/");
  bool routed = false;
  for (int waited = 0; waited < kWaitMs && !routed; waited += 10) {
    sim.pump(0);
    editor.pump(10);
    routed = editor.screen().row(2).find("P1-L1-C45") != std::string::npos;
  }
  EXPECT_TRUE(routed) << editor.screen().text() << sim.screen().text();

  editor.send("\x1b");
  editor.pump(300);
  if (editor.running()) editor.send("\x1b");
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0) << editor.screen().text();
  sim.send("\x03");
  EXPECT_EQ(sim.wait_exit(kWaitMs), 0);
}

}  // namespace
