// The forward and backward search on a working copy: the cursor cell
// included, cell boundaries only, page breaks as line starts, long lines and
// documents across read blocks, pinned against a byte-by-byte reading.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "editor/document/search.h"
#include "tests/editor/display/display_fixture.h"
#include "tests/support/temp_dir.h"

namespace display_test {
namespace {

const std::string kHeader = std::string(54, ' ') + "00013218\r\n";

class Search : public DisplayTest {
 protected:
  // The document of the body with the cursor on the given offset.
  void load(const std::string& body, int32_t cursor_offset) {
    std::string all = kHeader + body;
    ASSERT_EQ(position_load(all.data(), static_cast<int64_t>(all.size())), 0);
    go_to(cursor_offset);
  }
  void go_to(int32_t offset) { locate_offset(offset); }
  int32_t cursor() const { return line_start + 2 * cursor_col; }
  struct Place {
    int page, line, col;
    long cursor;
  };
  Place place() { return {page_no, line_no, cursor_col, cursor()}; }
  void expect_at(int page, int line, int col, long offset, const char* what) {
    Place p = place();
    EXPECT_EQ(p.page, page) << what;
    EXPECT_EQ(p.line, line) << what;
    EXPECT_EQ(p.col, col) << what;
    EXPECT_EQ(p.cursor, offset) << what;
  }
  void pattern(const char* cells) { std::strcpy(search_pattern, cells); }

  zodi_test::TempDir dir_;
};

// Lines: 64 "A B C ", 72 "B C A B ", 82 "A B".
const std::string kThreeLines = "A B C \r\nB C A B \r\nA B ";

TEST_F(Search, ForwardIncludesTheCursorCell) {
  load(kThreeLines, 64);
  pattern("A B ");
  search_forward();
  expect_at(0, 0, 0, 64, "on a match the cursor stays");

  go_to(66);  // one cell right
  search_forward();
  expect_at(0, 1, 2, 76, "the next match, on the next line");
  EXPECT_EQ(line_start, 72);
  EXPECT_STREQ(line_buffer, "B C A B \r\n");
  EXPECT_NE(screen().find("P1-L2-C3"), std::string::npos) << "the position report is shown";
}

TEST_F(Search, BackwardIncludesTheCursorCellAndGoesToEarlierLines) {
  load(kThreeLines, 82);
  pattern("A B ");
  search_backward();
  expect_at(0, 2, 0, 82, "on a match the cursor stays");

  go_to(84);
  pattern("C A ");
  search_backward();
  expect_at(0, 1, 1, 74, "the rightmost earlier match");

  go_to(80);  // the last cell of line 2 ("B "): "A B " at 76 starts before it
  pattern("A B ");
  search_backward();
  expect_at(0, 1, 2, 76, "a match starting before the cursor that reaches past it");
}

TEST_F(Search, MatchAtAnOddOffsetIsNotACell) {
  load(kThreeLines, 64);
  pattern(" B C");  // only across cell boundaries
  search_forward();
  expect_at(0, 0, 0, 64, "forward: not found, cursor kept");
  go_to(84);
  search_backward();
  expect_at(0, 2, 1, 84, "backward: not found, cursor kept");
}

// A lone CR ends a line's cells: what follows it up to the LF is no place
// the cursor can stand, so no match either (the cursor was put at the
// line's end as if it had found one).
TEST_F(Search, NoMatchPastALoneCrInItsLine) {
  // Line 64: "A B " then a lone CR and "A B" up to the LF; line 76: "C ".
  load("A B \r#A B \nC ", 76);
  pattern("A B ");
  search_backward();
  expect_at(0, 0, 0, 64, "backward: the match before the CR");
  go_to(66);
  search_forward();
  expect_at(0, 0, 1, 66, "forward: not found, cursor kept");
}

TEST_F(Search, FailingSearchesLeaveTheCursorWhereItWas) {
  load(kThreeLines, 74);
  pattern("K K ");
  search_forward();
  expect_at(0, 1, 1, 74, "forward");
  search_backward();
  expect_at(0, 1, 1, 74, "backward");

  go_to(64);
  pattern("B C A ");
  search_backward();
  expect_at(0, 0, 0, 64, "backward from the first line");

  search_pattern[0] = '\0';  // no pattern: nothing happens
  go_to(74);
  search_forward();
  expect_at(0, 1, 1, 74, "empty pattern: the cursor stays");
}

TEST_F(Search, PageBreaksCountAsLineStarts) {
  // "A B", a page break, "C A": the second "A " is cell 1 of page 2.
  load("A B \x0c C A \r\n", 66);
  pattern("A ");
  search_forward();
  expect_at(1, 0, 1, 72, "forward over the page break");
  go_to(70);
  search_backward();
  expect_at(0, 0, 0, 64, "backward over the page break");
}

TEST_F(Search, LongDocumentAcrossReadBlocks) {
  // 6000 lines of 32 cells; the working copy is read in blocks of 256 KiB.
  std::string line;
  for (int i = 0; i < 32; i++) line += "A ";
  line += "\r\n";
  std::string body;
  for (int i = 0; i < 6000; i++) body += line;
  // A match that straddles the first block's end (offset 64 + 262144), and
  // one near the end of the working copy.
  const int32_t straddle = 64 + 262144 - 2;
  body.replace(straddle - 64, 4, "K K ");
  const int32_t late = 64 + 5990 * 66 + 10;
  body.replace(late - 64, 4, "K K ");
  load(body, 64);
  pattern("K K ");
  search_forward();
  EXPECT_EQ(cursor(), straddle);
  go_to(straddle + 2);
  search_forward();
  EXPECT_EQ(cursor(), late);
  go_to(64 + 5999 * 66);
  search_backward();
  EXPECT_EQ(cursor(), late);
  go_to(late - 2);
  search_backward();
  EXPECT_EQ(cursor(), straddle);
  EXPECT_EQ(line_no, static_cast<int>(((straddle - 64) / 66) % 18));
}

TEST_F(Search, MatchBeyondTheFirst1023BytesOfALongLine) {
  // A line of 600 cells: cell boundaries count from the line's start, also
  // past the first 1023 bytes.
  std::string body;
  for (int i = 0; i < 600; i++) body += i == 510 || i == 580 ? "K " : "A ";
  body += "\r\n";
  load(body, 64);
  pattern("K A ");
  search_forward();
  EXPECT_EQ(cursor(), 64 + 2 * 510);
  go_to(64 + 2 * 511);
  search_forward();
  EXPECT_EQ(cursor(), 64 + 2 * 580);
}

// The forward search against a byte-by-byte reading of random documents: page breaks next to page breaks and LFs (the byte after an FF
// belongs to no line), odd offsets, matches in the byte after a page break,
// and bodies longer than a read block, from cursors all over.
TEST_F(Search, ForwardFindsWhatAByteReadingFinds) {
  std::mt19937 rng(11);
  const char* pieces[] = {"A ", "K ", "K K ", " K", "\r\n", "\n", "\f ", "\f\f", "\f\n", "\fK", "A K "};
  for (size_t length : {size_t{200}, size_t{3000}, size_t{600000}}) {
    std::string body;
    while (body.size() < length) body += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    std::string file = kHeader + body;
    std::vector<int32_t> starts = {BODY_START};
    for (size_t i = BODY_START; i < file.size(); i++) {
      if (file[i] == '\n') starts.push_back(static_cast<int32_t>(i + 1));
      else if (file[i] == '\f' && i + 2 <= file.size()) starts.push_back(static_cast<int32_t>(++i + 1));
    }
    load(body, BODY_START);
    for (const char* pat : {"K K ", "K ", "A K K ", "Z "}) {
      for (int round = 0; round < 12; round++) {
        int32_t S = starts[rng() % starts.size()];
        go_to(S);
        if (line_start != S) continue;  // a start the position model reads otherwise
        set_column(static_cast<int32_t>(line_cells > 0 ? rng() % (line_cells + 1) : 0));
        int32_t k = cursor_col;
        std::string p = pat;
        int32_t want = -1, ls = S;
        for (int32_t x = S + 2 * k; x < static_cast<int32_t>(file.size()) && want < 0; x++) {
          if (file[x] == '\n') { ls = x + 1; continue; }
          if (file[x] == '\f') { ls = x + 2; x++; continue; }
          if (((x - ls) & 1) == 0 && file.compare(x, p.size(), p) == 0) want = x;
        }
        pattern(pat);
        search_forward();
        EXPECT_EQ(cursor(), want >= 0 ? want : S + 2 * k)
            << "length " << length << " pattern " << pat << " from " << S + 2 * k;
      }
    }
  }
}

}  // namespace
}  // namespace display_test
