// The position model: where the current line starts in the working copy,
// which page and line that is, where the cursor stands, the current line
// itself, the bookmarks; the scans that turn an offset into page, line and
// column; the moves between lines, pages, words and bookmarks; and the
// splice primitives every edit uses (truncate_at, save_tail, restore_tail),
// which park the working copy's tail in the scratch file and put it back.
//
// State owned here: line_start, page_no, line_no, line_end_kind, bookmarks
// (reset by reset_position, which also empties the current line). The
// current line it reads lines into (line_buffer, line_cells, cursor_col) is
// ground/current_line.
// Invariants (position_check tests them):
//   - between commands of the main screen the working copy's position is
//     line_start, and line_start is 64, just after an LF, or just after the
//     second byte of a page break (FF and the byte after it);
//   - 0 <= cursor_col <= line_cells;
//   - line_buffer is NUL-terminated within LINE_BUFFER_CAP.
// Calls: the shared editor state (work_file, scratch_file, read_only),
// configuration (lines_per_page), the body scan of common/document_file,
// the line display (show_line) and messages (clear_lines) for show_page.
#pragma once

#include <cstdint>
#include <cstdio>

#include "editor/ground/current_line.h"

constexpr int32_t BODY_START = 64;     // the body starts after the 64-byte header
constexpr int BOOKMARK_COUNT = 4;

// line_end_kind values.
enum : int16_t { LINE_END_NONE = 0, LINE_END_LINE = 1, LINE_END_PAGE = 2 };

// move_word directions.
enum : int { WORD_LEFT = -1, WORD_RIGHT = 1 };

struct Bookmark {
  int16_t page;    // from 0
  int16_t line;    // from 0
  int16_t column;  // cell column from 0
};

extern int32_t line_start;     // offset of the current line's first byte
extern int16_t page_no;        // page of the current line, from 0
extern int16_t line_no;        // line within the page, from 0
extern int16_t line_end_kind;  // LINE_END_*
extern Bookmark bookmarks[BOOKMARK_COUNT];

void reset_position();

// Sets page_no, line_no, cursor_col for the target offset (-1: the end) and
// leaves the working copy there (or at its end).
void locate_offset(int32_t target);

// Reads one line with its break (an FF takes one more byte) from the file's
// position into buffer; returns bytes stored / 2 (0 only at the end).
int read_line(char* buffer, int size, FILE* file);

// Settles line_start, page_no, line_no, cursor_col on the line holding the
// working copy's position.
void find_line_start();

// Moves the working copy's position to the start of the line before the one
// starting at offset. Returns 1 when already on the first line (position 64).
int previous_line_start(int32_t offset);

// To the start of the next page (only when the current line has a break).
void page_down();

// To the start of this page, or of the previous one from a page's first line.
void page_up();

// Sets cursor_col to the neighbouring word start in the line text.
void move_word(const char* text, int column, int direction);

// To the saved page, line and column of bookmark n (0 to 3).
void goto_bookmark(int n);

// The page view: the lines of the page from its first line on rows 3 to 20,
// or rows 3 to 22 cleared when not on a page's first line.
void show_page();

// Cuts the file at offset; the position is left there. 0, or -1 on failure.
int truncate_at(FILE* file, int32_t offset);

// Moves the working copy's bytes from offset to its end onto the end of the
// scratch file (nothing in read-only mode). 0, or -1 on a failed write.
int save_tail(int32_t offset);

// Cuts the working copy at offset (-1: its end), appends the whole scratch
// file there, empties the scratch file and leaves the working copy at offset
// (nothing in read-only mode). 0, or -1 on a failed write.
int restore_tail(int32_t offset);

// Tests the invariants above against the working copy. 0 when they hold,
// otherwise a nonzero code naming the first that fails (for tests).
int position_check();
