// The algorithms behind the file menu's commands: page format lines, page
// targets, the hand-over's file line, the report, blank-cell removal and
// page numbering.
#include "editor/files/file_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/byte_files.h"

namespace {

using zodi_test::bytes_of;
using zodi_test::file_with;

TEST(PageFormat, TakesExactlyFourDigits) {
  struct Case {
    const char* line;
    int taken;
    int16_t cells;
    int16_t lines;
  } cases[] = {
      {"3218", 1, 32, 18}, {"0000", 1, 0, 0}, {"9905", 1, 99, 5}, {"32 18", 0, 0, 0},
      {"321", 0, 0, 0},    {"32188", 0, 0, 0}, {"32a8", 0, 0, 0}, {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    int16_t cells = -1;
    int16_t lines = -1;
    EXPECT_EQ(parse_page_format(c.line, &cells, &lines), c.taken) << c.line;
    if (c.taken) {
      EXPECT_EQ(cells, c.cells) << c.line;
      EXPECT_EQ(lines, c.lines) << c.line;
    }
  }
}

TEST(GotoTarget, RelativeWithSignsAbsoluteOtherwise) {
  struct Case {
    const char* line;
    int32_t target;  // from 0, current page 3
  } cases[] = {
      {"+2", 4}, {"-1", 1}, {"0", 0}, {"1", 0}, {"text", 0}, {"", 0},
      {"5", 4},  {"-9", 0}, {"+0", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(goto_target(c.line, 3), c.target) << c.line;
}

TEST(HandOver, OnlyAFirstLineNamingATxtFileIsAFile) {
  struct Case {
    const char* line;
    int named;
  } cases[] = {
      {"<notes.TXT", 1},     {"<notes.txt", 1},  {"<a.b.Txt", 1}, {"<notes.doc", 0},
      {"notes.txt", 0},      {"<notes.txt2", 0}, {"<notes", 0},   {"<dir.txt/notes", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(names_text_file(c.line), c.named) << c.line;
}

void collect_page(int32_t page, void* context) {
  static_cast<std::vector<int32_t>*>(context)->push_back(page);
}

std::string cells(int n, const char* cell = "A ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += cell;
  return s;
}

TEST(OverLongLines, ABlankCellPastTheWidthIsNotOverLong) {
  struct Case {
    const char* name;
    std::string body;
    int32_t found;
    std::vector<int32_t> pages;
  } cases[] = {
      {"32 cells", cells(32) + "\r\n", 0, {}},
      {"a blank 33rd cell", cells(32) + "  \r\n", 0, {}},
      {"a 33rd cell", cells(32) + "B \r\n", 1, {0}},
      {"a 33rd cell with dot 7 only", cells(32) + " !\r\n", 1, {0}},
      {"pages of 2 lines, reported per page", "A \r\n" + cells(33) + "\r\n" + cells(33) +
           "\r\n" + cells(34) + "\f " + cells(40), 4, {0, 1, 1, 2}},
      {"the last line without a break", cells(40), 1, {0}},
  };
  for (const auto& c : cases) {
    FILE* in = file_with(c.body);
    std::vector<int32_t> pages;
    EXPECT_EQ(find_over_long_lines(in, 32, 2, collect_page, &pages), c.found) << c.name;
    EXPECT_EQ(pages, c.pages) << c.name;
    std::fclose(in);
  }
}

TEST(LineEndBlanks, RemovesBlankCellsBeforeLineBreaksOnly) {
  struct Case {
    const char* name;
    std::string body;
    std::string cleaned;
    int32_t removed;
  } cases[] = {
      {"two blank cells", "A B     \r\n", "A B \r\n", 2},
      {"a cell whose second character is a space", "A   \r\n", "A \r\n", 1},
      {"a bare line feed", "A   \n", "A \n", 1},
      {"a blank line", "    \r\nB \r\n", "\r\nB \r\n", 2},
      {"blanks inside a line stay", "A   B \r\n", "A   B \r\n", 0},
      {"before a page break they stay", "A   \f ", "A   \f ", 0},
      {"the page break's space is not a cell", "\f   \r\n", "\f \r\n", 1},
      {"the last line without a break", "A   ", "A   ", 0},
  };
  for (const auto& c : cases) {
    FILE* in = file_with(c.body);
    FILE* out = std::tmpfile();
    EXPECT_EQ(remove_line_end_blanks(in, out), c.removed) << c.name;
    EXPECT_EQ(bytes_of(out), c.cleaned) << c.name;
    std::fclose(in);
    std::fclose(out);
  }
}

struct NumberCase {
  const char* name;
  std::string body;
  int32_t lines_per_page;
  int index_width;
  int32_t first;
  int digits;
  std::string numbered;
  int32_t last;
  int32_t pages;
};

TEST(PageNumbers, FirstLinesCutOrFilledAndNumbered) {
  const std::string thirty = cells(30);
  const std::string page = thirty + "\r\nQ \r\n";
  const NumberCase cases[] = {
      {"30-cell first lines, index width 28", page + page, 2, 28, 12, 0,
       cells(27) + "# A B \r\nQ \r\n" + cells(27) + "# A C \r\nQ \r\n", 13, 2},
      {"Z: the digits themselves", page + page, 2, 28, 12, 1,
       cells(27) + "# 1 2 \r\nQ \r\n" + cells(27) + "# 1 3 \r\nQ \r\n", 13, 2},
      {"a short first line is filled", "A \r\n", 18, 4, 1, 0, "A     # A \r\n", 1, 1},
      {"a one-line page keeps its page break", "T \f U \r\nV \r\n", 18, 3, 1, 0,
       "T   # A \f U   # B \r\nV \r\n", 2, 2},
      {"one line per page", "T \r\nU \r\n", 1, 2, 1, 0, "T # A \r\nU # B \r\n", 2, 2},
      {"no number from 0, lines still filled", "T \r\n", 18, 3, 0, 0, "T   \r\n", -1, 1},
      {"the last line keeps having no break", "T ", 18, 3, 5, 0, "T   # E ", 5, 1},
      {"an empty rest of the document", "", 18, 28, 1, 0, "", 0, 0},
      {"cells after a stray control byte stay", "T \rU \r\n", 18, 2, 1, 0, "T # A \rU \r\n", 1, 1},
  };
  for (const NumberCase& c : cases) {
    FILE* in = file_with(c.body);
    FILE* out = std::tmpfile();
    int32_t pages = -1;
    EXPECT_EQ(number_page_lines(in, out, c.lines_per_page, c.index_width, c.first, c.digits,
                                &pages),
              c.last)
        << c.name;
    EXPECT_EQ(pages, c.pages) << c.name;
    EXPECT_EQ(bytes_of(out), c.numbered) << c.name;
    std::fclose(in);
    std::fclose(out);
  }
}

}  // namespace
