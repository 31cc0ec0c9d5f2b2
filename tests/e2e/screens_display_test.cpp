// What the edit screens show on row 3 for typed and stored cells, through
// the real editor with the kit's dictionaries: kanji of one and more cells,
// compaction, the number, letter and quotation rules, bracket pairing.
#include "tests/e2e/screens_fixture.h"

namespace {

using namespace screens_test;

struct ShowCase {
  const char* name;
  std::string body;
  std::string config;
  std::string keys;
  std::string row3;  // UTF-8 text that row 3 shows
};

void run_shows(const std::vector<ShowCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.start(c.body, c.config);
    ed.keys(c.keys);
    EXPECT_TRUE(ed.shows(3, c.row3)) << ed.screen();
    ed.quit();
  }
}

TEST(ScreensDisplay, ContextRules) {
  run_shows({
      {"number sign, digits and the decimal point", "# A J 1 D ", "", "", "１０．４"},
      {"a cell with dot 7 ends the number", "# A A!", "", "", "１あ"},
      {"letters stay kana without the letter rules", "; A B ", "", "", "◇ あい"},
      {"the letter sign makes capitals", "; A B ", "-g=1\n", "", "◇ ＡＢ"},
      {"a foreign quotation closes with its mark", "8 A B 0 ", "-g=1\n", "", "｛ＡＢ｝"},
      {"brackets pair up", "7 7 7 ", "", "", "（）（"},
      {"corner brackets pair up", "- A - ", "", "", "「あ」"},
      {"a typed number shows as digits", "", "", "jskl.f.", "１"},
  });
}

TEST(ScreensDisplay, TheQuotationRunsOnIntoTheNextLine) {
  EditorRun ed;
  ed.start("8 A \r\nB 0 ", "-g=1\n");
  ASSERT_TRUE(ed.line_is("｛Ａ")) << ed.screen();
  ed.keys(kDown);
  EXPECT_TRUE(ed.line_is("Ｂ｝")) << ed.screen();
  ed.quit();
}

TEST(ScreensDisplay, KanjiOfOneAndMoreCells) {
  if (!kit_has_kanji()) GTEST_SKIP() << "the kit has an empty kanji dictionary";
  run_shows({
      {"a one-cell kanji", "81", "", "", "日"},
      {"a two-cell kanji and the kana after it", "<0\\!A ", "", "", "村  あ"},
      {"compaction closes the gap", "<0\\!A ", "", "M", "村あ"},
      {"compaction drops blank cells", "A   B ", "", "M", "あい"},
      // Typed as chords: dots 2 3 6 with 7 and 8 (d s l a ;), then ".".
      {"a typed one-cell kanji", "", "", "dsla;.", "日"},
      {"without the kanji lookup the kana show", "81", "", std::string(F(5)) + "j\t", "｛"},
  });
}

}  // namespace
