// The position model over the document store: offsets to page, line and
// column, the current line it publishes, moves between lines, pages, words
// and bookmarks, and the edits made through it.
#include <gtest/gtest.h>

#include <string>

#include "editor/app/editor_reset.h"
#include "editor/document/position.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

namespace {

const std::string kHeader = std::string(54, ' ') + "00013218\r\n";

class Position : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_editor();
  }
  // The document of the header and body, the position at the body.
  void load(const std::string& body, int lines_per_page = 18) {
    settings.lines_per_page = static_cast<int16_t>(lines_per_page);
    std::string all = kHeader + body;
    ASSERT_EQ(position_load(all.data(), static_cast<int64_t>(all.size())), 0);
    ASSERT_EQ(position_check(), 0);
  }
  std::string body() {
    std::string all(static_cast<size_t>(document_length()), '\0');
    (void)store_read(&work, 0, all.data(), document_length());
    return all.substr(64);
  }
  int32_t pos() { return line_start + 2 * cursor_col; }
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
      {67, 0, 0, 1},  // inside a cell: that cell
      {69, 0, 0, 2},  // inside the line break: after the last cell
  };
  for (const Where& w : cases) {
    locate_offset(w.offset);
    EXPECT_EQ(page_no, w.page) << w.offset;
    EXPECT_EQ(line_no, w.line) << w.offset;
    EXPECT_EQ(cursor_col, w.col) << w.offset;
    EXPECT_EQ(position_check(), 0) << w.offset;
  }
}

TEST_F(Position, APageBreakIsItsFFAndTheByteAfterIt) {
  struct Case {
    const char* name;
    std::string body;
    int32_t at;
    int32_t line_start;
    int page, line;
  } cases[] = {
      {"the cell after a page break", "A \f B \r\n", 68, 68, 1, 0},
      {"after a page break and a line break", "A \f\nB \r\n", 68, 68, 1, 0},
      {"two FFs are one page break", "A \f\fB ", 68, 68, 1, 0},
      {"inside a page break", "A \f B ", 67, 64, 0, 0},
      {"an FF at the end", "A \f", 67, 67, 1, 0},
  };
  for (const Case& c : cases) {
    load(c.body);
    locate_offset(c.at);
    EXPECT_EQ(line_start, c.line_start) << c.name;
    EXPECT_EQ(page_no, c.page) << c.name;
    EXPECT_EQ(line_no, c.line) << c.name;
  }
}

TEST_F(Position, TheCurrentLineHoldsItsBytesAndItsBreak) {
  load("A \x0c B C \r\nD ");
  EXPECT_EQ(std::string(line_buffer), "A \x0c ");
  EXPECT_EQ(line_cells, 1);
  EXPECT_EQ(line_end_kind, LINE_END_PAGE);
  EXPECT_EQ(next_line(), 0);
  EXPECT_EQ(std::string(line_buffer), "B C \r\n");
  EXPECT_EQ(line_end_kind, LINE_END_LINE);
  EXPECT_EQ(next_line(), 0);
  EXPECT_EQ(std::string(line_buffer), "D ");
  EXPECT_EQ(line_end_kind, LINE_END_NONE);
  EXPECT_EQ(next_line(), 1);
}

TEST_F(Position, ALineOfAnyLengthIsHeldWhole) {
  for (int cells : {510, 511, 512, 600, 1000, 100000}) {
    std::string line;
    for (int i = 0; i < cells; ++i) line += "A ";
    load(line + "\r\nB ");
    EXPECT_EQ(line_cells, cells);
    EXPECT_EQ(std::string(line_buffer), line + "\r\n");
    set_column(cells);
    EXPECT_EQ(cursor_col, cells);
    EXPECT_EQ(next_line(), 0);
    EXPECT_EQ(previous_line(), 0);
    EXPECT_EQ(cursor_col, 1);  // the column of the short line, kept
    EXPECT_EQ(position_check(), 0) << cells;
  }
}

TEST_F(Position, PreviousLine) {
  struct Case {
    const char* name;
    std::string body;
    int32_t from;
    int result;
    int32_t lands;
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
  };
  for (const Case& c : cases) {
    load(c.body);
    go_line(c.from, 0);
    EXPECT_EQ(previous_line(), c.result) << c.name;
    EXPECT_EQ(line_start, c.lands) << c.name;
  }
}

TEST_F(Position, PageDownAndUpAcrossBreaks) {
  load("A \x0c B \r\n");
  page_down();  // from 64: onto the second cell, not the page break's second byte
  EXPECT_EQ(pos(), 68);
  EXPECT_EQ(page_no, 1);
  EXPECT_EQ(line_no, 0);
  page_up();  // the first line of page 1: to the previous page
  EXPECT_EQ(pos(), 64);
  EXPECT_EQ(page_no, 0);

  // Implicit page end after lines_per_page lines.
  load("A \r\nB \r\nC \r\nD ", 2);
  page_down();
  EXPECT_EQ(pos(), 72);
  EXPECT_EQ(page_no, 1);
  // No further page: the last line without a break, the cursor after its cells.
  page_down();
  EXPECT_EQ(line_start, 76);
  EXPECT_EQ(page_no, 1);
  EXPECT_EQ(line_no, 1);
  EXPECT_EQ(cursor_col, 1);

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

TEST_F(Position, LinesPerPageZeroEndsPagesOnlyAtPageBreaks) {
  load("A \r\nB \r\nC \r\nD \f E ", 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(next_line(), 0);
  EXPECT_EQ(page_no, 0);
  EXPECT_EQ(line_no, 3);
  ASSERT_EQ(next_line(), 0);
  EXPECT_EQ(page_no, 1);
  EXPECT_EQ(line_no, 0);
  EXPECT_EQ(document_page_count(), 2);
  go_line(BODY_START, 0);
  page_down();
  EXPECT_EQ(page_no, 1);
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
    cursor_col = c.from;
    move_word(line, c.from, c.direction);
    EXPECT_EQ(cursor_col, c.lands) << c.from << " dir " << c.direction;
  }
}

TEST_F(Position, BookmarksGoToTheirCellsWhereverEditsMovedThem) {
  load("A B C \r\nD \r\nE F G H ");
  goto_bookmark(0);  // not set: the first cell
  EXPECT_EQ(pos(), 64);

  go_line(76, 3);
  set_bookmark(1);
  go_line(BODY_START, 0);
  goto_bookmark(1);
  EXPECT_EQ(line_start, 76);
  EXPECT_EQ(cursor_col, 3);
  EXPECT_EQ(line_no, 2);

  // A line put in before it: the bookmark follows its cell.
  go_line(BODY_START, 0);
  ASSERT_EQ(edit_document(64, 64, "\r\n", 2, STEP_BREAK, MARKS_FOLLOW, 66), 0);
  goto_bookmark(1);
  EXPECT_EQ(line_start, 78);
  EXPECT_EQ(cursor_col, 3);
  EXPECT_EQ(line_no, 3);
}

TEST_F(Position, EditsGoIntoTheDocumentAndThePositionFollows) {
  load("A B \r\nC ");
  go_line(BODY_START, 1);
  ASSERT_EQ(edit_document(66, 66, "X ", 2, STEP_TYPING, MARKS_FOLLOW, 68), 0);
  EXPECT_EQ(body(), "A X B \r\nC ");
  EXPECT_EQ(cursor_col, 2);
  EXPECT_EQ(std::string(line_buffer), "A X B \r\n");
  ASSERT_EQ(edit_document(66, 70, "", 0, STEP_DELETE, MARKS_FOLLOW, 66), EDIT_DONE);
  EXPECT_EQ(body(), "A \r\nC ");
  EXPECT_EQ(cursor_col, 1);
  // No NUL, no lower-case letter, no header edit through the body.
  EXPECT_EQ(edit_document(66, 66, "a ", 2, STEP_TYPING, MARKS_FOLLOW, 68), EDIT_BAD_BYTES);
  EXPECT_EQ(body(), "A \r\nC ");
  int kind = 0;
  EXPECT_EQ(undo_edit(&kind), STORE_OK);
  EXPECT_EQ(kind, STEP_DELETE);
  EXPECT_EQ(body(), "A X B \r\nC ");
  EXPECT_EQ(cursor_col, 2);  // where it was before the change
  EXPECT_EQ(position_check(), 0);
}

TEST_F(Position, LongBodyEditsKeepEveryByte) {
  // Larger than many chunks, with every allowed byte kind.
  std::string big;
  for (int i = 0; i < 30000; ++i) big += (i % 17 == 16) ? "\r\n" : (i % 101 == 100 ? "\x0c " : "K ");
  load(big);
  locate_offset(64 + 2000);
  int32_t at = line_start + 2 * cursor_col;
  ASSERT_EQ(edit_document(at, at, "Z ", 2, STEP_TYPING, MARKS_FOLLOW, at + 2), 0);
  EXPECT_EQ(body(), big.substr(0, 2000) + "Z " + big.substr(2000));
  EXPECT_EQ(position_check(), 0);
}

TEST_F(Position, InvariantCheckNamesAMisplacedLineStart) {
  load("A B \r\nC ");
  line_start = 66;  // inside a line
  EXPECT_NE(position_check(), 0);
  publish_position();
  EXPECT_EQ(position_check(), 0);
  cursor_col = 5;
  EXPECT_NE(position_check(), 0);
}

}  // namespace
