// Every move of the main screen and of cell entry across line and page
// boundaries, checked with the position report ("/", page, line and column
// from 1) and row 3; automatic advance and the page view.
#include "tests/e2e/screens_fixture.h"

namespace {

using namespace screens_test;

struct MoveCase {
  const char* name;
  std::string body;
  int lines_per_page;
  std::string keys;
  int page, line, column;  // where the cursor ends, from 1
};

// The position is asked for before quit(), while the editor still runs. quit() does not save, so
// body() then reads the document as it stands on disk and shows whether a move wrote to it.
void run_moves(const std::vector<MoveCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.start(c.body, "", {}, 32, c.lines_per_page);
    ed.keys(c.keys);
    EXPECT_TRUE(ed.at(c.page, c.line, c.column)) << ed.screen();
    ed.quit();
    EXPECT_EQ(ed.body(), c.body) << "a move changed the document";
  }
}

// Returns a std::string, so it can be joined to a key constant with +; two bare key constants
// cannot, which is why other cases wrap the first one in std::string. It also builds body text, as
// in times("A ", 120).
std::string times(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

const std::string kSix = "A A A A A A ";

// A column that does not fit is cut to the position after the last cell: from column 5, Up onto
// the two cells "A A " ends at column 3. The header says 32 cells per line, yet a line of 120
// cells counts as one line, so Left from the line below it ends at column 121. In "A A   A A " the
// third cell is blank, which puts the second word at column 4.
TEST(ScreensMoves, MainScreenLinesAndColumns) {
  run_moves({
      {"Up keeps the column", kSix + "\r\n" + kSix + "\r\nC ", 18, kDown + times(kRight, 4) + kUp, 1, 1, 5},
      {"Up onto a shorter line stops after its last cell", "A A \r\n" + kSix, 18,
       kDown + times(kRight, 4) + kUp, 1, 1, 3},
      {"Up on the first line stays", kSix, 18, times(kRight, 2) + kUp, 1, 1, 3},
      {"Down keeps the column", kSix + "\r\n" + kSix, 18, times(kRight, 3) + kDown, 1, 2, 4},
      {"Down on the last line stays", "A \r\nB ", 18, std::string(kDown) + kDown, 1, 2, 1},
      {"Left at column 0 goes after the previous line's last cell", "A A A \r\nB ", 18,
       std::string(kDown) + kLeft, 1, 1, 4},
      {"Left at the very start stays", "A A ", 18, kLeft, 1, 1, 1},
      {"Left at column 0 after a line of 120 cells", times("A ", 120) + "\r\nB ", 18,
       std::string(kDown) + kLeft, 1, 1, 121},
      {"Right after the last cell goes to the next line", "A A \r\nB ", 18, times(kRight, 3), 1, 2, 1},
      {"Right on the last line stays after its last cell", "A A ", 18, times(kRight, 4), 1, 1, 3},
      {"Home and End", "A A A ", 18, std::string(kEnd), 1, 1, 4},
      {"Home", "A A A ", 18, std::string(kEnd) + kHome, 1, 1, 1},
      {"Ctrl+Right to the next word", "A A   A A ", 18, kCtrlRight, 1, 1, 4},
      {"Ctrl+Left back to the word start", "A A   A A ", 18, std::string(kEnd) + kCtrlLeft, 1, 1, 4},
      {"bookmarks all zero go to the first cell", "A \r\nB B ", 18, std::string(kDown) + kRight + "[", 1, 1, 1},
  });
}

TEST(ScreensMoves, MainScreenPages) {
  const std::string four = "A \r\nB \r\nC \r\nD ";
  run_moves({
      {"Down across the end of a full page", four, 2, std::string(kDown) + kDown, 2, 1, 1},
      {"Down across a page break", "A \f B ", 18, kDown, 2, 1, 1},
      {"Up across a page boundary", four, 2, std::string(kDown) + kDown + kUp, 1, 2, 1},
      {"Left at a page's first line goes to the page before", "A A \f B ", 18, std::string(kDown) + kLeft, 1, 1, 3},
      {"PgDn to the next page", four, 2, kPgDn, 2, 1, 1},
      {"PgDn on the last page ends after the last cell", four, 2, std::string(kPgDn) + kPgDn, 2, 2, 2},
      {"PgUp to the start of the page", four, 2, std::string(kPgDn) + kDown + kPgUp, 2, 1, 1},
      {"PgUp on a page's first line to the page before", four, 2, std::string(kPgDn) + kPgUp, 1, 1, 1},
      {"Ctrl+PgDn to a last line without a break", "A \r\nB B B ", 18, kCtrlPgDn, 1, 2, 4},
      {"Ctrl+PgDn to the empty line after a final break", "A \r\n", 18, kCtrlPgDn, 1, 2, 1},
      {"Ctrl+PgDn after a page break", "A \f B B ", 18, kCtrlPgDn, 2, 1, 3},
      {"Ctrl+PgUp back to the first cell", four, 2, std::string(kCtrlPgDn) + kCtrlPgUp, 1, 1, 1},
  });
}

// The leading Tab opens cell entry. Up differs from the main screen here: it goes to the line's
// first cell instead of keeping the column. Down keeps the column where it can, so from column 4
// onto "B " it ends at column 2. The line break is a stop of its own: after "A " the first Right
// lands on it and the second goes to the next line.
TEST(ScreensMoves, CellEntryLinesAndPages) {
  const std::string four = "A \r\nB \r\nC \r\nD ";
  run_moves({
      {"Right on a line break goes to the next line", "A \r\nB ", 18, std::string("\t") + kRight + kRight, 1, 2, 1},
      {"Right on a page break goes to the next page", "A \f B ", 18, std::string("\t") + kRight + kRight, 2, 1, 1},
      {"Left at column 0 goes after the previous line's last cell", "A A \r\nB ", 18,
       std::string("\t") + kDown + kLeft, 1, 1, 3},
      {"Up goes to column 0 of the previous line", kSix + "\r\n" + kSix, 18,
       std::string("\t") + kDown + times(kRight, 3) + kUp, 1, 1, 1},
      {"Up on the first line stays", "A A ", 18, std::string("\t") + kRight + kUp, 1, 1, 1},
      {"Down keeps the column", kSix + "\r\n" + kSix, 18, "\t" + times(kRight, 3) + kDown, 1, 2, 4},
      {"Down onto a shorter line", kSix + "\r\nB ", 18, "\t" + times(kRight, 3) + kDown, 1, 2, 2},
      {"Down on the last line stays", "A \r\nB ", 18, std::string("\t") + kDown + kDown, 1, 2, 1},
      {"Down across the end of a full page", four, 2, std::string("\t") + kDown + kDown, 2, 1, 1},
      {"Up across a page boundary", four, 2, std::string("\t") + kDown + kDown + kUp, 1, 2, 1},
      {"End and Home", "A A A ", 18, std::string("\t") + kEnd, 1, 1, 4},
      {"Ctrl+Right in cell entry", "A A   A A ", 18, std::string("\t") + kCtrlRight, 1, 1, 4},
      {"Tab back to the main screen keeps the line", four, 18, std::string("\t") + kDown + kDown + "\t" + kDown, 1, 4, 1},
      {"Tab back to the main screen keeps the column", kSix + "\r\n" + kSix, 18,
       "\t" + std::string(kDown) + times(kRight, 3) + "\t", 1, 2, 4},
  });
}

TEST(ScreensMoves, AutomaticAdvanceReadsDownToTheLastLine) {
  EditorRun ed;
  ed.start("A \r\nB \r\nC ");
  ed.keys("X");
  // This waits for the last line to reach row 3 before at() sends its "/", so no key arrives while
  // the advance is still under way.
  EXPECT_TRUE(ed.line_is(kU)) << ed.screen();
  EXPECT_TRUE(ed.at(1, 3, 1)) << ed.screen();
  ed.quit();
}

TEST(ScreensMoves, AutomaticAdvanceStopsOnX) {
  // One line a second (set on the settings screen): "X" again stops it
  // before the last line. The key ends the pass's wait, so the advance may
  // still take that pass's step: it stops on line 2 or 3, never on 4.
  EditorRun ed;
  ed.start("A \r\nB \r\nC \r\nA ", "");
  ed.keys(F(5));
  ed.keys("x1\r\t");
  ed.keys("X");
  ASSERT_TRUE(ed.line_is(kI, 4000)) << ed.screen();
  ed.keys("X");
  ed.run.pump(2500);
  std::string row = ed.run.screen().row(3);
  EXPECT_TRUE(row == kI || row == kU) << ed.screen();
  ed.quit();
}

TEST(ScreensMoves, PageViewShowsThePageFromItsFirstLine) {
  EditorRun ed;
  ed.start("A \r\nB \r\nC ");
  ed.keys("_");
  EXPECT_TRUE(ed.shows(4, kI)) << ed.screen();
  EXPECT_TRUE(ed.shows(5, kU)) << ed.screen();
  EXPECT_TRUE(ed.line_is(kA)) << ed.screen();
  EXPECT_TRUE(ed.at(1, 1, 1)) << ed.screen();
  ed.quit();
}

}  // namespace
