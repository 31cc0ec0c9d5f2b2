// The line display: the base translation, the context rules, pair and
// bracket replacement, compaction, kanji groups, and the redraw sequences.
#include <string>

#include "tests/editor/display/display_fixture.h"

namespace display_test {
namespace {

class LineDisplay : public DisplayTest {};

struct Case {
  const char* name;
  const char* cells;
  int latin_letters;
  const char* expected;  // UTF-8
};

TEST_F(LineDisplay, TranslatesCellsByTheRules) {
  const Case cases[] = {
      {"kana", "A B C \r\n", 0, "あいう"},
      {"blank cell stays two spaces", "A   B \r\n", 0, "あ  い"},
      {"cell without an entry shows the geta mark", "A = B \r\n", 0, "あ〓い"},
      {"dots 7 and 8 do not change the form", "A!B0\r\n", 0, "あい"},
      {"number: A J 1 D, then a marked cell ends it", "# A J 1 D B!\r\n", 0, "■１０．４い"},
      {"number ends at another cell; a new sign starts again", "# A K # B \r\n", 0, "■１な■２"},
      {"number at the end of the line", "A # \r\n", 0, "あ■"},
      {"letters need latin_letters", "; A B \r\n", 0, "■あい"},
      {"letters in full width", "; A B \r\n", 1, "■ＡＢ"},
      {"capital sign kept inside a letter run", "; , A \r\n", 1, "■◆Ａ"},
      {"letter run ends at a kana cell", "; A 0 A \r\n", 1, "■Ａんあ"},
      {"letter run ends at a marked cell", "; A B!\r\n", 1, "■Ａい"},
      {"quotation marks and its close", "8 A 1 2 3 4 ' - 0 B \r\n", 1, "◆Ａ，；：．’－｝い"},
      {"quotation closes, a second one opens", "8 A 0 B 8 C 0 \r\n", 1, "◆Ａ｝い◆Ｃ｝"},
      {"pair: voicing prefix and ka", "\" * \r\n", 0, "が  "},
      {"pair: contraction prefix and ka", "@ * \r\n", 0, "きゃ"},
      {"round brackets pair on one line", "7 7 7 \r\n", 0, "（）（"},
      {"corner brackets pair on one line", "- A - - \r\n", 0, "「あ」「"},
      {"line ends at a page break", "A \x0c B \r\n", 0, "あ"},
      {"line without a break", "A B ", 0, "あい"},
  };
  for (const Case& c : cases) {
    settings.latin_letters = static_cast<int16_t>(c.latin_letters);
    foreign_run = 0;
    EXPECT_EQ(shown(c.cells), c.expected) << c.name;
  }
}

TEST_F(LineDisplay, BracketCountStartsAgainOnEveryLine) {
  EXPECT_EQ(shown("7 7 7 \r\n"), "（）（");
  EXPECT_EQ(shown("7 A \r\n"), "（あ");
}

TEST_F(LineDisplay, QuotationRunsAcrossLinesUntilClosedOrF10) {
  settings.latin_letters = 1;
  EXPECT_EQ(shown("A 8 B \r\n"), "あ◆Ｂ");
  EXPECT_EQ(foreign_run, 1);
  EXPECT_EQ(shown("C D \r\n"), "ＣＤ");
  EXPECT_EQ(shown("E 0 A \r\n"), "Ｅ｝あ");
  EXPECT_EQ(foreign_run, 0);
  EXPECT_EQ(shown("C \r\n"), "う");

  // A marked cell stops the rule for the line; the run stays open.
  EXPECT_EQ(shown("8 A B1C \r\n"), "◆Ａいう");
  EXPECT_EQ(foreign_run, 1);
  foreign_run = 0;  // F10
  EXPECT_EQ(shown("C D \r\n"), "うる");
}

TEST_F(LineDisplay, PairSearchComparesWholeUnitsOnly) {
  // An entry whose bytes occur across two units (the trail byte of あ, then
  // い and the lead byte of う) must not splice the line.
  const char pair[] = "\x82\xA2\x82\xA4" "\x81\x9F\x81\x9F"  // いう -> ◆◆
                      "\xA0\x82\xA2\x82" "XXXX";               // straddles あ|い|う
  std::memset(cell_dictionary + 256, 0, 24);
  std::memcpy(cell_dictionary + 256, pair + 8, 8);
  EXPECT_EQ(shown("A B C \r\n"), "あいう");
  std::memcpy(cell_dictionary + 256, pair, 16);
  EXPECT_EQ(shown("A B C \r\n"), "あ◆◆");
}

TEST_F(LineDisplay, CompactionDropsBlanksAndTurnsMarksIntoSpaces) {
  compact_display = 1;
  EXPECT_EQ(shown("A   \" * B \r\n"), "あがい");
  EXPECT_EQ(shown("# A @ \r\n"), "　１　");
  EXPECT_EQ(shown("  \r\n"), "");
}

TEST_F(LineDisplay, KanjiGroupsOfOneToThreeCells) {
  use_kanji_dictionary(
      "\x93\xfa" "81\r\n"          // 日: one cell
      "\x91\xba" "<0\\!\r\n"       // 村: two cells
      "\x88\xae" "80; I!\r\n"      // 旭: three cells
      "\x92\x86" "80\r\n"          // 中: the one-cell key "80"
      "\x8c\xeb" "80A B \r\n");    // 誤: the first three cells of a four-cell group
  const Case cases[] = {
      {"one cell", "81A \r\n", 0, "日あ"},
      {"two cells", "<0\\!A \r\n", 0, "村  あ"},
      {"three cells", "80; I!\r\n", 0, "旭    "},
      {"start cell at the end of the line is one cell", "A 80\r\n", 0, "あ中"},
      {"four cells are no kanji", "80A B C!\r\n", 0, "◆あいう"},
      {"group with no dictionary line keeps its forms", "A1B!\r\n", 0, "あい"},
      {"a blank first cell starts no group", " 1A \r\n", 0, "  あ"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.cells), c.expected) << c.name;

  compact_display = 1;
  EXPECT_EQ(shown("80; I!A \r\n"), "旭あ");
  compact_display = 0;
  settings.kanji_lookup = 0;
  EXPECT_EQ(shown("81\r\n"), "◆");
}

// ---- Redraw ------------------------------------------------------------------

std::string redraw(int row, int column, const std::string& sjis_text) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H\x1b[0K\x1b[s" + sjis_text + "\x1b[u";
}

TEST_F(LineDisplay, EmptyLinePrintsOnlyThePositioningAndErase) {
  set_line("\r\n");
  show_line(3, 0);
  EXPECT_EQ(screen(), redraw(3, 1, ""));
}

TEST_F(LineDisplay, RedrawStartsAtTheEarlierOfStartCellAndFirstChange) {
  set_line("A B C \r\n");
  show_line(3, 0);
  EXPECT_EQ(screen(), redraw(3, 1, "\x82\xA0\x82\xA2\x82\xA4"));

  screen().clear();
  set_line("A B D \r\n");  // the last cell changed; the caller says so
  show_line(3, 2);
  EXPECT_EQ(screen(), redraw(3, 5, "\x82\xE9"));

  screen().clear();
  set_line("C B D \r\n");  // the first cell changed, the caller names a later one
  show_line(3, 2);
  EXPECT_EQ(screen(), redraw(3, 1, "\x82\xA4\x82\xA2\x82\xE9"));

  screen().clear();
  set_line("C B \r\n");  // a deleted last cell: the row is erased from there
  show_line(3, 2);
  EXPECT_EQ(screen(), redraw(3, 5, ""));

  screen().clear();
  set_line("C B \r\n");
  show_line(3, -4);  // a negative start counts as 0: everything equal, from 0
  EXPECT_EQ(screen(), redraw(3, 1, "\x82\xA4\x82\xA2"));
}

TEST_F(LineDisplay, CompactionRedrawsTheWholeRow) {
  set_line("A B C \r\n");
  show_line(3, 0);
  compact_display = 1;
  screen().clear();
  set_line("A   C \r\n");
  show_line(3, 2);
  EXPECT_EQ(screen(), redraw(3, 1, "\x82\xA0\x82\xA4"));
}

TEST_F(LineDisplay, HiddenTextBlanksTheRowAndKeepsTheTextShownBefore) {
  set_line("A B \r\n");
  show_line(3, 0);
  settings.device_on = 1;
  settings.show_text = 0;
  settings.display_width = 0;  // no window: only the screen matters here
  screen().clear();
  set_line("A C \r\n");
  show_line(3, 1);
  EXPECT_EQ(screen(), "\x1b[s\x1b[3;1H\x1b[0K\x1b[u");
  EXPECT_STREQ(last_shown_text, "\x82\xA0\x82\xA2");

  // The next partial redraw compares with the text shown before the blanking.
  settings.show_text = 1;
  screen().clear();
  show_line(3, 1);
  EXPECT_EQ(screen(), redraw(3, 3, "\x82\xA4"));
}

TEST_F(LineDisplay, LongestLineFitsTheBuffers) {
  std::string cells;
  for (int i = 0; i < 511; i++) cells += "A ";
  cells += "A";  // a half cell at the very end of the buffer
  set_line(cells);
  // The half cell is the line's last cell, as on any shorter line (the
  // display's room grows past its first 1,024 bytes for it).
  EXPECT_EQ(translate_line(), 1024);
  EXPECT_EQ(std::strlen(display_text), 1024u);
  show_line(3, 0);
  EXPECT_NE(screen().find("\x82\xA0\x1b[u"), std::string::npos);
}

// A line far longer than the first buffers: row 3 shows the window that
// holds the cursor with its cells, and the cursor stands on the row.
TEST_F(LineDisplay, ALineOfAnyLengthShowsTheCursorsWindow) {
  std::string cells;
  for (int i = 0; i < 1200; i++) cells += "A ";
  for (int i = 0; i < 50; i++) cells += "B ";
  cells += "\r\n";
  ASSERT_TRUE(line_buffer_room(static_cast<int64_t>(cells.size())));
  std::memcpy(line_buffer, cells.c_str(), cells.size() + 1);
  line_cells = count_cells(line_buffer);
  ASSERT_EQ(translate_line(), 2 * 1250);
  cursor_col = 1230;  // among the B cells
  settings.show_text = 1;
  show_line(CURRENT_LINE_ROW, 0);
  EXPECT_EQ(window_start(cursor_col), 1200);
  EXPECT_EQ(shown_window_start(), 1200);
  EXPECT_EQ(screen_column(cursor_col), 61);
  // The window's 40 cells: the last of the A cells would be あ, the B cells い.
  std::string row;
  for (int i = 0; i < 40; i++) row += "\x82\xA2";
  EXPECT_NE(screen().find(row), std::string::npos) << "row 3 shows the cells of its window";
}

}  // namespace
}  // namespace display_test
