// paged_text.h - what BRF and Unicode braille text have in common: lines of
// cells, each ended by a line end, and a form feed where a page ends.
//
// Writing: every line but the last ends with the line end; after the line
// that ends a page (by a page break, or as the page's lines_per_page-th
// line) comes the page end. The last line gets neither, so a book whose
// body ends in the middle of a line, after a line break or at a page end
// comes back as it was.
//
// Reading: CR LF, LF or CR alone end a line; a form feed ends the page
// (builder_page_end: after a line end it ends the page at that line, in the
// middle of a line it ends the line too). Then the page format is settled:
// the given one, or one large enough for the longest line and page.
//
// The readers take the file in blocks of any size, in order, so that a file
// is never held whole: whatever a reader needs across a block's end is in
// its record.
//
// State owned: the PagedTextReader record it is handed.
// May call: exchange/braille_book, exchange/byte_sink, exchange/cell_glyphs,
// exchange/exchange_notes.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/byte_sink.h"
#include "exchange/cell_glyphs.h"
#include "exchange/exchange_notes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The page format a file without one is given; -1 in a field: worked out
// from the book.
struct PageFormat {
  int cells_per_line;
  int lines_per_page;
};
constexpr PageFormat PAGE_FORMAT_FROM_BOOK = {-1, -1};

// Writes the book with the given line and page ends (see above).
void write_paged_text(const Book* book, const CellGlyphs* glyphs, const char* line_end, const char* page_end,
                      ByteSink* out);

// The state of a reader between bytes.
struct PagedTextReader {
  BookBuilder builder;
  long line;      // file line of the byte being read, from 1
  bool after_cr;  // the last byte was a CR: an LF now completes its line end
};
// The most room a reader takes at once beyond the cells its bytes so far
// hold (text takes room a piece at a time), kept free at the end of the
// book's room so that the last piece never moves the book.
constexpr size_t PAGED_ROOM = size_t{1} << 14;
// bytes_per_cell: what a cell takes in the file, to make room for the
// cells of a file of expected_size bytes at once.
void paged_reader_start(PagedTextReader* r, Book* book, size_t expected_size, size_t bytes_per_cell);
// The column of the byte being read, from 1 (every character of a line up
// to a bad one is a cell).
inline long paged_column(const PagedTextReader* r) { return static_cast<long>(builder_line_cells(&r->builder)) + 1; }
// A line end byte (CR or LF).
void paged_line_end(PagedTextReader* r, uint8_t byte);
// A line end where empty lines stand for page ends: one that ends an empty
// line after another line's end ends the page instead.
void paged_gap_line_end(PagedTextReader* r, uint8_t byte);
// A form feed.
void paged_page_end(PagedTextReader* r);
// The end of the file: the last line, then the page format (a warning in
// notes when a page was too long for a header and the BRF form's length is
// used).
void paged_reader_finish(PagedTextReader* r, PageFormat given, ExchangeNotes* notes);
