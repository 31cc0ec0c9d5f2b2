// Block marks and block copy, and the search started from the main screen
// and from the pattern editor, end to end.
#include "tests/e2e/screens_fixture.h"

namespace {

using namespace screens_test;

const std::string kFour = "A \r\nB \r\nC \r\nD \r\n";

std::string times(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

struct BlockCase {
  const char* name;
  std::string body;
  std::string keys;
  std::string saved;
};

void run_blocks(const std::vector<BlockCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.start(c.body);
    ed.keys(c.keys);
    EXPECT_EQ(ed.save_and_quit(), c.saved) << ed.screen();
  }
}

// Marks on lines 2 and 4, then back to line 1.
const std::string kMarkTwoToFour = std::string(kDown) + "(" + kDown + kDown + ")" + times(kUp, 3);

TEST(ScreensBlocks, CopyInsertsTheMarkedLinesBeforeTheCurrentLine) {
  run_blocks({
      {"lines 2 to 4 before line 1", kFour, kMarkTwoToFour + "C",
       "B \r\nC \r\nD \r\nA \r\nB \r\nC \r\nD \r\n"},
      // The marks moved down with the copied lines, so a second copy takes
      // the same lines again, not what now stands at their old offsets.
      {"the marks follow the copied lines", kFour, kMarkTwoToFour + "CC",
       "B \r\nC \r\nD \r\nB \r\nC \r\nD \r\nA \r\nB \r\nC \r\nD \r\n"},
      {"without marks the first line is copied", "A \r\nB \r\n", std::string(kDown) + "C",
       "A \r\nA \r\nB \r\n"},
      {"end before start copies the start line", kFour, std::string(kDown) + kDown + "(" + kUp + ")" + kUp + "C",
       "C \r\nA \r\nB \r\nC \r\nD \r\n"},
      {"a copy into the block clears the marks", kFour,
       std::string(kDown) + "(" + kDown + kDown + ")" + kUp + "CC",
       "A \r\nB \r\nB \r\nC \r\nD \r\nC \r\nD \r\n"},
  });
}

TEST(ScreensBlocks, EditsBeforeTheBlockMoveTheMarks) {
  run_blocks({
      {"a line break typed before the block", kFour,
       kMarkTwoToFour + kEnter + "\t" + kCtrlPgUp + "C",
       "B \r\nC \r\nD \r\n\r\nA \r\nB \r\nC \r\nD \r\n"},
      {"a cell typed in cell entry before the block", kFour,
       kMarkTwoToFour + kIns + "fd." + "\t" + kCtrlPgUp + kDown + "C",
       "B A \r\nB \r\nC \r\nD \r\nB \r\nC \r\nD \r\n"},
      {"a line deleted before the block", "E \r\n" + kFour,
       std::string(kDown) + kMarkTwoToFour + kUp + kCtrlDel + "\t" + kCtrlPgDn + "C",
       "A \r\nB \r\nC \r\nD \r\nB \r\nC \r\nD \r\n"},
      {"deleting inside the block clears the marks", kFour,
       kMarkTwoToFour + kDown + kDel + "\t" + "C",
       "A \r\n\r\nC \r\nD \r\n"},
  });
}

struct SearchCase {
  const char* name;
  std::string body;
  std::string keys;
  int page, line, column;
};

void run_searches(const std::vector<SearchCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.start(c.body);
    ed.keys(c.keys);
    EXPECT_TRUE(ed.at(c.page, c.line, c.column)) << ed.screen();
    ed.quit();
    EXPECT_EQ(ed.body(), c.body);
  }
}

// F4, the pattern "B C " typed as chords.
const std::string kPatternBC = F(4) + "fd.fj.";

TEST(ScreensSearch, ForwardAndBackward) {
  const std::string body = "A B C \r\nD B C \r\nB C ";
  run_searches({
      {"Enter searches forward from the cursor", body, kPatternBC + "\r", 1, 1, 2},
      {"Down searches forward too", body, kPatternBC + kDown, 1, 1, 2},
      {"the cursor cell counts", body, kPatternBC + "\r" + kCtrlDown, 1, 1, 2},
      {"one cell right finds the next", body, kPatternBC + "\r" + kRight + kCtrlDown, 1, 2, 2},
      {"Up searches backward", body, std::string(kCtrlPgDn) + kPatternBC + kUp, 1, 3, 1},
      {"backward, the cursor cell counts", body, std::string(kCtrlPgDn) + kPatternBC + kUp + kCtrlUp, 1, 3, 1},
      {"backward to the line before", body, std::string(kCtrlPgDn) + kPatternBC + kUp + kLeft + kCtrlUp, 1, 2, 2},
      {"not found leaves the cursor", body, std::string(kDown) + kRight + kRight + F(4) + "fj.fd." + "\r", 1, 2, 3},
      {"Tab leaves the pattern editor without a search", body, std::string(kRight) + kPatternBC + "\t", 1, 1, 2},
      {"the pattern is kept for Ctrl+Down", body, kPatternBC + "\t" + kDown + kCtrlDown, 1, 2, 2},
  });
}

TEST(ScreensSearch, AMatchAtAnOddOffsetIsNotFound) {
  // "A1" "1 ": the cell "11" stands only across the two cells' border.
  run_searches({
      {"odd offset", "A11 ", F(4) + "da;." + "\r", 1, 1, 1},
      {"the same cell on a boundary is found", "A11 11", F(4) + "da;." + "\r", 1, 1, 3},
  });
}

TEST(ScreensSearch, PatternEditorDeletesAndClears) {
  const std::string body = "A B C \r\nB ";
  run_searches({
      // "C B" then Backspace on the first cell leaves "B ".
      {"Backspace in the pattern", body, F(4) + "fj.fd." + kHome + kBackspace + "\r", 1, 1, 2},
      // Ctrl+Del empties the pattern: Enter searches nothing.
      {"Ctrl+Del empties it", body, std::string(kRight) + kRight + F(4) + "fd." + kCtrlDel + "\r", 1, 1, 3},
  });
}

}  // namespace
