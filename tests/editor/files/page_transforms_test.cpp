// The page transforms: typed numbers, the page accounting, page copies and
// the page walk of the page-range commands; the file menu's page format
// lines, page targets, the report of over-long lines, blank-cell removal
// and page numbering.
#include "editor/files/page_transforms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/byte_files.h"

namespace {

using zodi_test::bytes_of;
using zodi_test::file_with;

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit, so "7x" gives 7 while "- 5" gives 0 because the space follows the sign. Text without a
// number is 0, not an error. Values outside 16 bits are held at 32767 or -32768 instead of
// wrapping round.
TEST(TypedNumber, ReadsLikeTheDosLineReader) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"12", 12},        {"  +3", 3},   {"\t-4", -4},          {"abc", 0},
      {"", 0},           {"7x", 7},     {"0", 0},              {"- 5", 0},
      {"99999999999", 32767},           {"-99999999999", -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(typed_number(c.text), c.value) << c.text;
}

// With 2 lines per page, the second LF (index 5) ends the first page and the FF (index 7) ends the
// second after a single unfinished line. Both ways of ending a page set the line count back to 0,
// so the next page starts with its full number of lines.
TEST(PageCounter, EndsPagesAtTheLastLineBreakAndAtPageBreaks) {
  PageCounter counter;
  page_counter_start(&counter, 2);
  const std::string body = "A\r\nB\r\nC\f";
  std::string ends;
  for (char c : body) ends.push_back(page_count_byte(&counter, c) ? '1' : '0');
  EXPECT_EQ(ends, "00000101");
  EXPECT_EQ(counter.page, 2);
  EXPECT_EQ(counter.line, 0);
}

// Pages count from 0 here, and a last page of -1 means up to the end of the body. The copied text
// is compared byte for byte, and its size must equal the byte count that is reported.
struct CopyCase {
  const char* name;
  std::string body;
  int32_t lines_per_page;
  int32_t first;
  int32_t last;
  std::string copied;
  int32_t pages;
  int ends_with_break;
};

// A page break is two bytes, the FF and the one after it, and both belong to the page they end:
// pages 1 to 2 of four_pages start at "B1", not at the space before it, and keep the space after
// their last FF. A range beyond the end still reports 1 page and ends_with_break 1, though no byte
// is copied.
TEST(CopyPages, CopiesWholePagesOfTheRange) {
  const std::string four_pages = "A1\r\nA2\f B1\r\nB2\f C1\r\n\f D1\r\n";
  std::string twenty_lines;
  for (int i = 0; i < 20; ++i) twenty_lines += "L \r\n";
  const CopyCase cases[] = {
      {"pages 2 to 3 of pages ending with page breaks", four_pages, 18, 1, 2,
       "B1\r\nB2\f C1\r\n\f ", 2, 1},
      {"18 lines per page without page breaks", twenty_lines, 18, 0, 0,
       twenty_lines.substr(0, 18 * 4), 1, 1},
      {"a third page without its page break still counts", "A\f B\f C\r\nD", 18, 0, 2,
       "A\f B\f C\r\nD", 3, 0},
      {"a last page of cells without any break counts", "A\f B", 18, 0, -1, "A\f B", 2, 0},
      {"a page break's second byte becomes a space", "A\fxB\r\n", 18, 0, -1, "A\f B\r\n", 2, 1},
      {"a range beyond the end copies nothing", "A\r\n", 18, 4, 5, "", 1, 1},
      {"0x1A ends the body", "A\r\n\x1a" "B\r\n", 18, 0, -1, "A\r\n", 1, 1},
      {"0 lines per page: pages end only at page breaks", "A\r\nB\r\n\f C", 0, 0, 0,
       "A\r\nB\r\n\f ", 1, 1},
      {"a page ending on its last line break is not counted twice", "A\r\nB\r\n", 2, 0, -1,
       "A\r\nB\r\n", 1, 1},
  };
  for (const CopyCase& c : cases) {
    FILE* in = file_with(c.body);
    FILE* out = std::tmpfile();
    // The 0 before the result turns the check of the bytes off, so these rows test the paging
    // alone.
    PageCopy result;
    EXPECT_EQ(copy_pages(in, out, c.lines_per_page, c.first, c.last, 0, &result), PAGES_DONE)
        << c.name;
    EXPECT_EQ(bytes_of(out), c.copied) << c.name;
    EXPECT_EQ(result.bytes, static_cast<int32_t>(c.copied.size())) << c.name;
    EXPECT_EQ(result.pages, c.pages) << c.name;
    EXPECT_EQ(result.ends_with_break, c.ends_with_break) << c.name;
    std::fclose(in);
    std::fclose(out);
  }
}

// The same call with the check on. The capitals and line breaks of the first line pass, and the
// first small letter stops the copy and is handed back in bad_byte.
TEST(CopyPages, RefusesBytesADocumentMayNotHoldWhenChecking) {
  FILE* in = file_with("AB\r\nab\r\n");
  FILE* out = std::tmpfile();
  PageCopy result;
  EXPECT_EQ(copy_pages(in, out, 18, 0, -1, 1, &result), PAGES_BAD_BYTE);
  EXPECT_EQ(result.bad_byte, 'a');
  std::fclose(in);
  std::fclose(out);
}

// 10005 page breaks make more pages than the count may show. The copy still ends with PAGES_DONE:
// only the reported number is held, the range is not refused.
TEST(CopyPages, HoldsThePageCountToFourDigits) {
  std::string body;
  for (int i = 0; i < 10005; ++i) body += "\f ";
  FILE* in = file_with(body);
  FILE* out = std::tmpfile();
  PageCopy result;
  ASSERT_EQ(copy_pages(in, out, 18, 0, -1, 0, &result), PAGES_DONE);
  EXPECT_EQ(result.pages, PAGE_COUNT_MAX);
  std::fclose(in);
  std::fclose(out);
}

// The result tells a page that begins at the end of the file from one that does not exist. "A\f "
// has an empty page 1 at offset 3 and gives 0, while page 3 of a two-page body gives 1, although
// both leave the file at its end.
TEST(FindPageStart, StopsAtTheFirstByteOfThePage) {
  struct Case {
    const char* body;
    int32_t lines_per_page;
    int32_t page;
    int result;
    long offset;
  } cases[] = {
      {"A\fxB\r\n", 18, 1, 0, 3},      // after both bytes of the page break
      {"A\r\nB\r\nC", 2, 1, 0, 6},     // after the page's last line break
      {"A\r\nB\r\nC", 2, 0, 0, 0},     // page 1 is where the body starts
      {"A\r\nB\r\nC", 2, 3, 1, 7},     // beyond the end: at the end
      {"A\f ", 18, 1, 0, 3},           // a page that begins at the very end
  };
  for (const auto& c : cases) {
    FILE* in = file_with(c.body);
    EXPECT_EQ(find_page_start(in, c.lines_per_page, c.page), c.result) << c.body;
    // The file position is part of the result: reading can go on from here with the page's first
    // byte.
    EXPECT_EQ(std::ftell(in), c.offset) << c.body;
    std::fclose(in);
  }
}

// Called back for each line found. The context must be the vector whose address was passed along
// with this function, as the cast checks nothing.
void collect_page(int32_t page, void* context) {
  static_cast<std::vector<int32_t>*>(context)->push_back(page);
}

// A cell is two characters, so cells(32) is 64 bytes long.
std::string cells(int n, const char* cell = "A ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += cell;
  return s;
}

// The first two digits are the cells and the last two the lines: "3218" is 32 cells by 18 lines.
// Zeros are taken as they are, so limits on the format are not tested here.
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

// The current page counts from 1 and the target from 0: on page 3, "+2" means page 5, which is
// target 4. Whatever would lie before the first page, or is no number, goes to target 0.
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

// Both characters of a cell decide whether it is blank, so " !" counts although it starts with a
// space. In the row of 2-line pages the callback comes once for each line, not once for each page:
// page 1 has two long lines and is listed twice.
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

// The count is in cells, not bytes, and cells are paired from the line's start. In "A   \r\n" the
// first space belongs to the "A", so only the two after it go, as one cell.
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

// The index width is the cell, counted from 1, where the number sign stands; the cells before it
// are kept, cut or filled with blanks. The expected last is the last number written, or first - 1
// when none was.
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
      {"no number from a negative one, lines still filled", "T \r\nU \r\n", 1, 3, -3, 0, "T   \r\nU   \r\n", -4, 2},
      {"a last line without a break gets CR LF", "T ", 18, 3, 5, 0, "T   # E \r\n", 5, 1},
      {"a last line ending in a lone CR gets its LF", "T \r", 18, 3, 5, 0, "T   # E \r\n", 5, 1},
      {"an empty rest of the document", "", 18, 28, 1, 0, "", 0, 0},
      {"cells after a stray control byte stay", "T \rU \r\n", 18, 2, 1, 0, "T # A \rU \r\n", 1, 1},
  };
  for (const NumberCase& c : cases) {
    FILE* in = file_with(c.body);
    FILE* out = std::tmpfile();
    // Starts at a value no count can have, so the empty document's 0 must come from the call
    // itself.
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
