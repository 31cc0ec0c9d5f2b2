// Every cell of row 3 in its own two columns, whatever the terminal: a
// table of lines (two-cell kana, kanji, blank cells, marks) read back cell
// by cell from the screen, on a terminal that draws ambiguous-width
// characters (■ ◆ ▲ ▼ □ ◇) in one column and on one that draws them in two,
// after the first drawing and after a partial redraw; the cursor stands on
// its cell. A blank cell shows as □, unlike the two spaces after a voiced
// kana or a kanji.
#include "tests/e2e/screens_fixture.h"
#include "tests/support/editor_session.h"

namespace {

using namespace screens_test;

const std::string kPad = "";  // the further cells of a pair or a kanji: two spaces

struct LineCase {
  const char* name;
  std::string cells;               // the document line
  std::vector<std::string> units;  // what each cell shows (kPad: padding)
  bool needs_kanji;
};

const std::vector<LineCase> kLines = {
    {"voiced kana and a blank cell", "* \" ] L )   Z $ \" ? ",
     {"か", "ぜ", kPad, "に", "も", "□", "ま", "け", "ず", kPad}, false},
    {"a blank cell between pairs", "\" O   \" O ", {"だ", kPad, "□", "だ", kPad}, false},
    {"ten contraction marks", "@ @ @ @ @ @ @ @ @ @ ",
     {"■", "■", "■", "■", "■", "■", "■", "■", "■", "■"}, false},
    {"letter sign and marks", "; , A M E   N I ",
     {"◇", "゜", "あ", "ぬ", "ら", "□", "つ", "お"}, false},
    {"marks and a number", "^ . _ # A   ", {"◆", "▲", "▼", kPad, "１", "□"}, false},
    {"a two-cell kanji", "<0\\!A   A ", {"村", kPad, "あ", "□", "あ"}, true},
};

// What columns 2k+1 and 2k+2 of a cell show on the terminal.
struct Columns {
  std::string first, second;
};

Columns drawn(const std::string& unit, int ambiguous_width) {
  if (unit.empty()) return {" ", " "};
  std::string d = zodi_test::as_drawn(unit, ambiguous_width);
  return {unit, d.size() > unit.size() ? " " : ""};
}

std::string row_of(const std::vector<std::string>& units, int ambiguous_width) {
  std::string r;
  for (const std::string& u : units) r += u.empty() ? "  " : zodi_test::as_drawn(u, ambiguous_width);
  size_t end = r.find_last_not_of(' ');
  return end == std::string::npos ? "" : r.substr(0, end + 1);
}

void expect_cells(const EditorRun& ed, const std::vector<std::string>& units, int ambiguous_width) {
  const zodi_test::ScreenModel& s = ed.run.screen();
  for (size_t k = 0; k < units.size(); ++k) {
    Columns want = drawn(units[k], ambiguous_width);
    int col = 2 * static_cast<int>(k) + 1;
    EXPECT_EQ(s.at(3, col), want.first) << "cell " << k << ed.screen();
    EXPECT_EQ(s.at(3, col + 1), want.second) << "cell " << k << ed.screen();
  }
}

class DisplayColumns : public ::testing::TestWithParam<int> {};

TEST_P(DisplayColumns, EveryCellInItsTwoColumns) {
  int width = GetParam();
  for (const LineCase& c : kLines) {
    if (c.needs_kanji && !kit_has_kanji()) continue;
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.ambiguous_width = width;
    ed.start(c.cells + "\r\n");
    ASSERT_TRUE(ed.line_is(row_of(c.units, width))) << ed.screen();
    expect_cells(ed, c.units, width);
    // End: the cursor after the last cell.
    ed.keys(kEnd);
    ed.run.pump(150);
    EXPECT_EQ(ed.run.screen().cursor_col(), 2 * static_cast<int>(c.units.size()) + 1) << ed.screen();
    // A cell typed at the end redraws the line from there.
    ed.keys("f.");
    std::vector<std::string> after = c.units;
    after.push_back("あ");
    ASSERT_TRUE(ed.line_is(row_of(after, width))) << ed.screen();
    expect_cells(ed, after, width);
    // Home and Right: the cursor on the second cell.
    ed.keys(kHome);
    ed.keys(kRight);
    ed.run.pump(150);
    EXPECT_EQ(ed.run.screen().cursor_col(), 3) << ed.screen();
    expect_cells(ed, after, width);
    ed.quit();
  }
}

// A terminal that does not answer counts one column, what most terminals
// draw; ZODI_AMBIWIDTH says otherwise without asking.
TEST(DisplayColumnsUnasked, SilentTerminalAndTheOverride) {
  struct Case {
    const char* name;
    int terminal_width;
    const char* override_width;  // ZODI_AMBIWIDTH, or nullptr
  } cases[] = {
      {"a silent terminal counts one column", 1, nullptr},
      {"ZODI_AMBIWIDTH=2 for a silent wide terminal", 2, "2"},
      {"ZODI_AMBIWIDTH=1 needs no question", 1, "1"},
  };
  const LineCase& line = kLines[3];  // the letter sign and marks
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.ambiguous_width = c.terminal_width;
    ed.answers_reports = false;
    if (c.override_width) ed.env["ZODI_AMBIWIDTH"] = c.override_width;
    ed.start(line.cells + "\r\n");
    ASSERT_TRUE(ed.line_is(row_of(line.units, c.terminal_width))) << ed.screen();
    expect_cells(ed, line.units, c.terminal_width);
    ed.quit();
  }
}

INSTANTIATE_TEST_SUITE_P(AmbiguousWidth, DisplayColumns, ::testing::Values(1, 2));

}  // namespace
