// The page transforms of the file menu and the page-range commands: pure
// readings and rewritings of a document body from one stream to another,
// byte for byte, with the page rules (an LF counts a line and ends the page
// at the lines_per_page-th one, an FF and the byte after it end the page).
// Also the typed numbers and lines these commands read.
//
// State: none.
// Invariants: a transform reads its input from the stream's position and
// writes only to its output stream; every page break it writes is FF and a
// space.
// Calls: common/document_file (the body's bytes, walk_to_page) and messages
// (braille_number).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/result_codes.h"

// Typed page numbers are read into a line of this capacity.
constexpr int TYPED_NUMBER_CAP = 128;
constexpr int32_t PAGE_COUNT_MAX = 9999;      // the header's four digits

// Results of the page copies, and of the page-range commands built on them:
// PAGES_* in the one list (common/result_codes.h).

// Page accounting while a body is read byte by byte: CR does nothing, LF
// counts a line and ends the page at the lines_per_page-th one, FF ends the
// page (its second byte belongs to it and is read by the caller).
struct PageCounter {
  int32_t page;            // from 0
  int32_t line;            // line within the page, from 0
  int32_t lines_per_page;  // 0 or less: pages end only at page breaks
  int32_t page_bytes;      // bytes counted in the current page so far
};

void page_counter_start(PageCounter* counter, int32_t lines_per_page);

// Counts one byte of the current page; 1 when it ended the page (an LF that
// completed it, or an FF), else 0.
int page_count_byte(PageCounter* counter, int byte);

// A typed number: blanks and tabs skipped, an optional sign, decimal digits
// up to the first other character; no digits give 0. Values beyond the
// 16-bit range are held at its ends.
int32_t typed_number(const char* text);

// What copy_pages did.
struct PageCopy {
  int32_t bytes;        // bytes written
  int32_t pages;        // page count for a new file's header (1 to 9999)
  int ends_with_break;  // 1 when nothing was written or the last unit written was a break
  int bad_byte;         // the refused byte with PAGES_BAD_BYTE, else -1
};

// Reads the body from in's position to its end (or its first 0x1A) and
// writes the bytes of pages first to last (counted from 0 at the start
// position; last < 0: to the end) to out, each page break as FF and a
// space. With check_bytes set a byte a body may not hold stops the copy.
// The page count counts the pages from first on that were reached, a last
// page holding any byte included. PAGES_DONE, PAGES_IO_FAILED or
// PAGES_BAD_BYTE.
int copy_pages(FILE* in, FILE* out, int32_t lines_per_page, int32_t first, int32_t last,
               int check_bytes, PageCopy* result);

// Reads in from its position (the start of page 0) until page begins; in is
// left at that page's first byte and 0 returned, or at its end and 1.
int find_page_start(FILE* in, int32_t lines_per_page, int32_t page);

// The page format line: exactly four digits give cells per line (first two)
// and lines per page (last two) and 1; anything else gives 0.
int parse_page_format(const char* line, int16_t* cells, int16_t* lines);

// The page a go-to line names, counted from 0, from the current page
// counted from 1: "+n" and negative values move relative to it, other
// values are absolute; below the first page it is the first page.
int32_t goto_target(const char* line, int32_t current_page);

// Reads a body from in's position to its end and calls report with the
// page (from 0) of each over-long line. A line is over-long when it has more
// than cells_per_line cells and a byte above the space stands from cell
// cells_per_line on.
// Returns the number of over-long lines.
int32_t find_over_long_lines(FILE* in, int cells_per_line, int32_t lines_per_page,
                             void (*report)(int32_t page, void* context), void* context);

// Copies a body from in's position to out with the blank cells at the ends
// of lines (before a CR, or before an LF) removed; the number removed.
int32_t remove_line_end_blanks(FILE* in, FILE* out);

// Page numbering from in's position (the first line of a page) to the end:
// every page's first line cut or filled to index_width - 1 cells and the
// number (from first; none when first <= 0) appended as cells, in braille
// letters unless digits is set, and ended as it was (a last line without a
// line break gets CR LF); the rest copied unchanged to out. Returns
// the last number used, or first - 1 when none was; *pages gets the pages
// numbered (0: nothing was read).
int32_t number_page_lines(FILE* in, FILE* out, int32_t lines_per_page, int index_width,
                          int32_t first, int digits, int32_t* pages);
