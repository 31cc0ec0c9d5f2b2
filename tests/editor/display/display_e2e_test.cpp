// The line display in the running editor: row 3 as a user sees it while
// moving through a document, with the kit's cell dictionary and a small
// kanji dictionary of the test's own; the compact display (key M), the
// quotation rule across lines and F10.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace zodi_test;

class DisplayEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // 旭 (three cells), 日 (one), 村 (two), in Shift-JIS.
    write_file(folder_.file("zodikan.dic"),
               "\x88\xae" "80; I!\r\n" "\x93\xfa" "81\r\n" "\x91\xba" "<0\\!\r\n");
    if (!file_exists(folder_.file("zodi.kgs"))) {
      write_file(folder_.file("zodi.kgs"), make_document("9 9 \r\nA \r\n"));
    }
  }
  void start(const std::string& body, const std::string& config = "") {
    write_file(folder_.file("doc.zdi"), make_document(body));
    if (!config.empty()) write_file(folder_.config(), config);
    RunOptions o;
    o.program = kit_program("zodi");
    o.args = {folder_.file("doc.zdi")};
    o.env = {{"ZODI_BASE", folder_.base()}};
    ASSERT_TRUE(run_.start(o));
  }
  // Waits until row 3 reads text; the row itself for the failure message.
  std::string row3_once(const std::string& text) {
    for (int i = 0; i < 50 && run_.screen().row(3) != text; i++) run_.pump(100);
    return run_.screen().row(3);
  }
  void finish() {
    run_.send(keys::kEsc);
    EXPECT_GE(run_.wait_exit(5000), 0);
  }

  EditorFolder folder_;
  PtyRunner run_;
};

TEST_F(DisplayEndToEnd, KanjiNumbersPairsAndBracketsOnRowThree) {
  start("80; I!81<0\\!A B \r\n# A J 1 D \r\n\" * @ * 7 A 7 \r\n");
  EXPECT_EQ(row3_once("旭    日村  あい"), "旭    日村  あい");
  run_.send(keys::kDown);
  EXPECT_EQ(row3_once("  １０．４"), "  １０．４");
  run_.send(keys::kDown);
  EXPECT_EQ(row3_once("が  きゃ（あ）"), "が  きゃ（あ）");
  run_.send("M");  // compact display
  run_.send(keys::kUp);
  run_.send(keys::kUp);
  EXPECT_EQ(row3_once("旭日村あい"), "旭日村あい");
  finish();
  EXPECT_EQ(read_file(folder_.file("doc.zdi")).substr(64, 6), "80; I!") << "the document is unchanged";
}

TEST_F(DisplayEndToEnd, QuotationRunsOverLinesUntilF10) {
  start("A 8 B \r\nC D \r\nC D \r\n", "-g=1\r\n");
  EXPECT_EQ(row3_once("あ｛Ｂ"), "あ｛Ｂ");
  run_.send(keys::kDown);
  EXPECT_EQ(row3_once("ＣＤ"), "ＣＤ");
  run_.send(keys::F(10));
  run_.send(keys::kDown);
  EXPECT_EQ(row3_once("うる"), "うる");
  finish();
}

}  // namespace
