// Moving whole pages between the working copy and other document files:
// insert_pages copies a page range of another document in front of the
// current line, write_pages writes a page range to a new document,
// split_document moves everything from a page on into a new document and
// cuts the working copy there. Also the numbered output names ("VOL?" ->
// "VOL001.zdi") and the page walking these commands and the file menu share.
//
// State owned here: cancel_count, the commands cancelled since the file menu
// last looked (the menu reads it and sets it back to 0).
// Invariants:
//   - a cancelled command has changed neither the working copy nor any
//     existing file (the overwrite question comes before the file is made);
//   - the scratch file is empty before and after every command;
//   - split_document cuts the working copy only after the new file has been
//     written completely and closed;
//   - every page break written to a new file or inserted is FF and a space.
// Calls: the shared editor state (work_file, scratch_file, read_only),
// configuration (lines_per_page), messages, keyboard (typed lines, get_key)
// the position model (line_start, locate_offset, splice primitives) and
// platform/file_replace (new documents written beside and renamed).
#pragma once

#include <cstdint>
#include <cstdio>

#include "editor/ground/editor_state.h"

// Typed page numbers are read into a line of this capacity.
constexpr int TYPED_NUMBER_CAP = 128;
// number_name replaces "?" by up to five digits and ".zdi": eight more
// characters at most, so a typed name is bounded to leave that room.
constexpr int NUMBER_NAME_ROOM = 8;
constexpr int TYPED_NAME_CAP = NAME_CAP - NUMBER_NAME_ROOM;
constexpr int32_t NUMBER_NAME_LIMIT = 99999;  // the highest number tried
constexpr int32_t PAGE_COUNT_MAX = 9999;      // the header's four digits

// Results of the page-range commands and their steps.
enum : int {
  PAGES_DONE = 0,        // done
  PAGES_CANCELLED = 1,   // the user cancelled, or a file could not be used
  PAGES_IO_FAILED = -1,  // a read or write of a file failed
  PAGES_BAD_BYTE = -2,   // the source holds a byte a document body may not hold
};

// Added message: a file could not be written completely (full disk, a
// device that refuses writes); what had been there before is kept.
constexpr int MSG_WRITE_FAILED = 157;
// A change refused because the document is read-only.
constexpr int MSG_READ_ONLY = 158;

extern int16_t cancel_count;

void reset_split_join();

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

// 1 when the file cannot be opened for reading, else 0.
int file_missing(const char* name);

// Replaces the text from the first "?" of name (capacity cap) by the first
// three-digit number n from 1 on (more digits after 999) for which
// "<prefix>nnn.zdi" is missing. 0, or -1 (name unchanged) when no number up
// to NUMBER_NAME_LIMIT is free or the result does not fit.
int number_name(char* name, int cap);

// The "<" command: a page range of another document in front of the
// current line. Leaves line_start at the first inserted line.
void insert_pages();

// The ">" command: a page range of the working copy to a new document.
void write_pages();

// The "B" command: the pages from a page on into a new document, the
// working copy cut there. Leaves line_start at the new end.
void split_document();
