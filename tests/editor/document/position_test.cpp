// The position model on real files: offsets to page, line and column, line
// reads, moves between lines, pages, words and bookmarks, and the splices
// that park the working copy's tail in the scratch file and put it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/app/editor_reset.h"
#include "editor/document/position.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHeader = std::string(54, ' ') + "00013218\r\n";

class Position : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_editor();
    scratch_file = std::fopen(dir_.file("zodi.tmp").c_str(), "w+b");
    ASSERT_NE(scratch_file, nullptr);
  }
  void TearDown() override {
    if (work_file) std::fclose(work_file);
    if (scratch_file) std::fclose(scratch_file);
    work_file = scratch_file = nullptr;
  }
  // A working copy of the header and body, positioned at the body.
  void load(const std::string& body, int lines_per_page = 18) {
    settings.lines_per_page = static_cast<int16_t>(lines_per_page);
    if (work_file) std::fclose(work_file);
    work_file = std::fopen(dir_.file("zodi.zdj").c_str(), "w+b");
    ASSERT_NE(work_file, nullptr);
    std::string all = kHeader + body;
    std::fwrite(all.data(), 1, all.size(), work_file);
    std::fflush(work_file);
    std::fseek(work_file, 64, SEEK_SET);
  }
  std::string body() {
    std::fflush(work_file);
    return zodi_test::read_file(dir_.file("zodi.zdj")).substr(64);
  }
  std::string scratch() {
    std::fflush(scratch_file);
    return zodi_test::read_file(dir_.file("zodi.tmp"));
  }
  long pos() { return std::ftell(work_file); }

  zodi_test::TempDir dir_;
};

struct Where {
  int32_t offset;
  int page, line, col;
};

TEST_F(Position, LocateOffsetCountsPagesLinesAndColumns) {
  // Two lines per page: "AB" CR LF, "C" CR LF, "D".
  load("A B \r\nC \r\nD ", 2);
  const Where cases[] = {
      {64, 0, 0, 0}, {66, 0, 0, 1}, {68, 0, 0, 2}, {70, 0, 1, 0}, {74, 1, 0, 0}, {76, 1, 0, 1},
      {-1, 1, 0, 1},  // the end
      {10, 1, 0, 1},  // below the body: to the end
  };
  for (const Where& w : cases) {
    locate_offset(w.offset);
    EXPECT_EQ(page_no, w.page) << w.offset;
    EXPECT_EQ(line_no, w.line) << w.offset;
    EXPECT_EQ(cursor_col, w.col) << w.offset;
  }
  locate_offset(70);
  EXPECT_EQ(pos(), 70);
}

TEST_F(Position, PageBreakStartsANewPageWithItsSecondByteAbsorbed) {
  load("A \x0c B \r\n");
  locate_offset(68);  // the second cell, right after the page break
  EXPECT_EQ(page_no, 1);
  EXPECT_EQ(line_no, 0);
  EXPECT_EQ(cursor_col, 0);
  locate_offset(70);
  EXPECT_EQ(cursor_col, 1);
}

TEST_F(Position, EmptyBodyIsTheFirstCell) {
  load("");
  locate_offset(-1);
  EXPECT_EQ(page_no, 0);
  EXPECT_EQ(line_no, 0);
  EXPECT_EQ(cursor_col, 0);
  EXPECT_EQ(pos(), 64);
}

TEST_F(Position, ReadLineStoresTheBreakAndCountsCells) {
  char buf[LINE_BUFFER_CAP];
  load("A \x0c B C \r\nD ");
  EXPECT_EQ(read_line(buf, sizeof buf, work_file), 2);
  EXPECT_EQ(std::string(buf), "A \x0c ");
  EXPECT_EQ(count_cells(buf), 1);
  EXPECT_EQ(read_line(buf, sizeof buf, work_file), 3);
  EXPECT_EQ(std::string(buf), "B C \r\n");
  EXPECT_EQ(read_line(buf, sizeof buf, work_file), 1);
  EXPECT_EQ(std::string(buf), "D ");
  EXPECT_EQ(read_line(buf, sizeof buf, work_file), 0);
  // A line longer than the buffer stops at size - 1 bytes.
  load(std::string(20, 'A') + "\r\n");
  char small[9];
  EXPECT_EQ(read_line(small, sizeof small, work_file), 4);
  EXPECT_EQ(std::string(small), std::string(8, 'A'));
}

TEST_F(Position, PreviousLineStart) {
  struct Case {
    const char* name;
    std::string body;
    int32_t from;
    int result;
    long lands;
  };
  const Case cases[] = {
      {"first line", "A \r\nB ", 64, 1, 64},
      {"after a line break", "A \r\nB ", 68, 0, 64},
      {"after a page break", "A \x0c B \r\n", 68, 0, 64},
      {"empty previous line", "A \r\n\r\nB ", 70, 0, 68},
      {"empty line after a page break", "A \x0c \r\nB ", 70, 0, 68},
      {"line after a page break", "A \x0c B \r\nC ", 72, 0, 68},
      {"third line", "A \r\nB C \r\nD ", 74, 0, 68},
      {"lone line feed", "A \nB ", 67, 0, 64},
      {"not a line start", "A B \r\n", 66, 0, 66},
  };
  for (const Case& c : cases) {
    load(c.body);
    EXPECT_EQ(previous_line_start(c.from), c.result) << c.name;
    EXPECT_EQ(pos(), c.lands) << c.name;
  }
}

TEST_F(Position, PageDownAndUpAcrossBreaks) {
  load("A \x0c B \r\n");
  page_down();  // from 64: onto the second cell, not the page break's second byte
  EXPECT_EQ(pos(), 68);
  EXPECT_EQ(page_no, 1);
  EXPECT_EQ(line_no, 0);
  EXPECT_EQ(position_check(), 0);
  page_up();  // the first line of page 1: to the previous page
  EXPECT_EQ(pos(), 64);
  EXPECT_EQ(page_no, 0);

  // Implicit page end after lines_per_page lines.
  load("A \r\nB \r\nC \r\nD ", 2);
  page_down();
  EXPECT_EQ(pos(), 72);
  EXPECT_EQ(page_no, 1);
  // No further page: the last line without a break, cursor after its cells.
  page_down();
  EXPECT_EQ(pos(), 76);
  EXPECT_EQ(page_no, 1);
  EXPECT_EQ(line_no, 1);
  EXPECT_EQ(cursor_col, 2);  // in bytes; the screen limits it to the cells

  // From the second line of a page, page_up goes to that page's first line.
  load("A \r\nB \r\nC \r\nD ", 2);
  locate_offset(76);
  page_up();
  EXPECT_EQ(pos(), 72);
  EXPECT_EQ(page_no, 1);
  EXPECT_EQ(line_no, 0);
  // On page 0's first line nothing happens.
  load("A \r\nB ", 2);
  page_up();
  EXPECT_EQ(pos(), 64);
}

TEST_F(Position, PageDownAtAFinalBreakStaysAtTheEnd) {
  load("A \r\n");
  page_down();
  EXPECT_EQ(pos(), 68);
  EXPECT_EQ(cursor_col, 0);
  EXPECT_EQ(line_no, 1);
}

TEST_F(Position, MoveWordOverBlankAndNonBlankCells) {
  const char* line = "A B   C D \r\n";  // two cells, a blank, two cells
  struct Case {
    int from, direction, lands;
  };
  const Case cases[] = {
      {0, WORD_RIGHT, 3}, {3, WORD_RIGHT, 5}, {5, WORD_RIGHT, 5}, {4, WORD_LEFT, 3},
      {3, WORD_LEFT, 0},  {5, WORD_LEFT, 3},  {0, WORD_LEFT, 0},  {2, WORD_LEFT, 0},
      {1, WORD_LEFT, 0},
  };
  for (const Case& c : cases) {
    cursor_col = static_cast<int16_t>(c.from);
    move_word(line, c.from, c.direction);
    EXPECT_EQ(cursor_col, c.lands) << c.from << " dir " << c.direction;
  }
}

TEST_F(Position, GotoBookmark) {
  load("A B C \r\nD \r\nE F G H ");
  goto_bookmark(0);  // all zero: the first cell
  EXPECT_EQ(pos(), 64);
  EXPECT_EQ(cursor_col, 0);

  bookmarks[1] = Bookmark{0, 2, 3};
  goto_bookmark(1);
  EXPECT_EQ(line_start, 76);
  EXPECT_EQ(cursor_col, 3);
  EXPECT_EQ(pos(), 76);
  EXPECT_EQ(line_no, 2);

  // A line now shorter than the column: found on the next line long enough.
  bookmarks[2] = Bookmark{0, 1, 2};
  goto_bookmark(2);
  EXPECT_EQ(line_start, 76);
  EXPECT_EQ(line_no, 2);
  EXPECT_EQ(cursor_col, 2);

  // Beyond the end: the start of the last line, cursor after its last cell.
  bookmarks[3] = Bookmark{5, 0, 0};
  goto_bookmark(3);
  EXPECT_EQ(line_start, 76);
  EXPECT_EQ(pos(), 76);
  EXPECT_EQ(cursor_col, 4);
}

TEST_F(Position, InsertAndRemoveBySplices) {
  load("A B \r\nC ");
  // Insert "X " at 66: park the tail, write, put it back.
  ASSERT_EQ(save_tail(66), 0);
  EXPECT_EQ(scratch(), "B \r\nC ");
  EXPECT_EQ(body(), "A ");
  std::fseek(work_file, 0, SEEK_END);
  std::fwrite("X ", 1, 2, work_file);
  ASSERT_EQ(restore_tail(-1), 0);
  EXPECT_EQ(body(), "A X B \r\nC ");
  EXPECT_EQ(scratch(), "");
  EXPECT_EQ(pos(), 68);

  // Remove the bytes from 66 to 70 ("X B ").
  ASSERT_EQ(save_tail(70), 0);
  ASSERT_EQ(restore_tail(66), 0);
  EXPECT_EQ(body(), "A \r\nC ");
  EXPECT_EQ(pos(), 66);
}

TEST_F(Position, InsertAtTheVeryEndLeavesTheScratchFileEmpty) {
  load("A ");
  ASSERT_EQ(save_tail(66), 0);
  EXPECT_EQ(scratch(), "");
  std::fseek(work_file, 0, SEEK_END);
  std::fwrite("B ", 1, 2, work_file);
  ASSERT_EQ(restore_tail(-1), 0);
  EXPECT_EQ(body(), "A B ");
  EXPECT_EQ(scratch(), "");
}

TEST_F(Position, SplicesDoNothingInReadOnlyMode) {
  load("A B \r\nC ");
  read_only = 1;
  EXPECT_EQ(save_tail(66), 0);
  EXPECT_EQ(restore_tail(64), 0);
  EXPECT_EQ(body(), "A B \r\nC ");
  EXPECT_EQ(scratch(), "");
}

TEST_F(Position, LongBodySplicesKeepEveryByte) {
  // Larger than one copy block, with every allowed byte kind.
  std::string big;
  for (int i = 0; i < 30000; ++i) big += (i % 17 == 16) ? "\r\n" : (i % 101 == 100 ? "\x0c " : "K ");
  load(big);
  ASSERT_EQ(save_tail(64 + 2000), 0);
  std::fseek(work_file, 0, SEEK_END);
  std::fwrite("Z ", 1, 2, work_file);
  ASSERT_EQ(restore_tail(-1), 0);
  EXPECT_EQ(body(), big.substr(0, 2000) + "Z " + big.substr(2000));
}

TEST_F(Position, InvariantCheckNamesAMisplacedLineStart) {
  load("A B \r\nC ");
  line_start = 66;  // inside a line
  EXPECT_NE(position_check(), 0);
  line_start = 70;
  line_cells = 1;
  cursor_col = 2;
  EXPECT_NE(position_check(), 0);
  cursor_col = 1;
  EXPECT_EQ(position_check(), 0);
}

}  // namespace
