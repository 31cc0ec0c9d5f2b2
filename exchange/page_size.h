// page_size.h - the page size a braille file without one is given (a BRF, a
// Unicode braille text): at least the kit's 32 cells and 18 lines, and
// enough for its longest line and its longest run of lines between form
// feeds; a page too long for a header's two digits gives the BRF embosser
// form's 25 lines. zodiconv settles such a file's pages with it, and zodiemb
// a BRF it embosses, so that a BRF embossed as it stands breaks into the
// pages it would have once converted.
//
// State owned: none. Header only: zodiemb uses the rule without the
// exchange library. May call: nothing.
#pragma once

// Page size fields of a document header hold two digits.
constexpr int BOOK_SIZE_MAX = 99;
// The kit's page format, the least a book without one is given.
constexpr int BOOK_DEFAULT_CELLS = 32;
constexpr int BOOK_DEFAULT_LINES = 18;
// Lines a page of a file without a usable page size (a BRF embosser's form).
constexpr int BOOK_FALLBACK_LINES = 25;

constexpr int page_cells_for(long longest_line) {
  if (longest_line > BOOK_SIZE_MAX) return BOOK_SIZE_MAX;
  return longest_line > BOOK_DEFAULT_CELLS ? static_cast<int>(longest_line) : BOOK_DEFAULT_CELLS;
}

// *fallback tells that the page was too long and the form's length is used.
constexpr int page_lines_for(long longest_page, bool* fallback) {
  *fallback = longest_page > BOOK_SIZE_MAX;
  if (*fallback) return BOOK_FALLBACK_LINES;
  return longest_page > BOOK_DEFAULT_LINES ? static_cast<int>(longest_page) : BOOK_DEFAULT_LINES;
}
