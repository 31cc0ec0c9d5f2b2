// paged_text.cpp - lines and form feeds; see paged_text.h.
#include "exchange/paged_text.h"

#include <cstring>

// Writes a book as lines and page ends, and supplies the reading steps that text formats share. A
// reader passes cells to the builder itself and calls in here for line and page ends; finish then
// closes the last line and settles the page format.
void write_paged_text(const Book* book, const CellGlyphs* glyphs, const char* line_end, const char* page_end,
                      ByteSink* out) {
  size_t line_n = std::strlen(line_end), page_n = std::strlen(page_end);
  const uint8_t* cells = book->cells.data();
  BookWalk walk{0, 0};
  for (const BookLine& l : book->lines) {
    put_glyphs(out, cells + l.first, l.count, glyphs);
    if (l.end == BOOK_END_NONE) break;
    sink_put(out, line_end, line_n);
    if (book_step(book, l, &walk) != BOOK_PAGE_GOES_ON) sink_put(out, page_end, page_n);
  }
}

void paged_reader_start(PagedTextReader* r, Book* book, size_t expected_size, size_t bytes_per_cell) {
  book_reset(book);
  book_expect(book, expected_size / bytes_per_cell + PAGED_ROOM);
  builder_start(&r->builder, book);
  r->line = 1;
  r->after_cr = false;
}

void paged_line_end(PagedTextReader* r, uint8_t byte) {
  // The old flag is read before it is overwritten. For CR LF, the CR breaks the line and the LF
  // returns early, so the line counts once.
  bool completes_cr_lf = byte == '\n' && r->after_cr;
  r->after_cr = byte == '\r';
  if (completes_cr_lf) return;
  builder_line_break(&r->builder);
  r->line++;
}

void paged_gap_line_end(PagedTextReader* r, uint8_t byte) {
  bool completes_cr_lf = byte == '\n' && r->after_cr;
  // With "A", LF, LF, the first LF ends a line holding a cell and the second ends the page. An
  // empty line before any other stays a line.
  if (completes_cr_lf || builder_line_cells(&r->builder) > 0 || r->builder.book->lines.empty()) {
    paged_line_end(r, byte);
    return;
  }
  paged_page_end(r);
  // Set after paged_page_end, which clears the flag; otherwise the LF of a CR LF would count
  // again.
  r->after_cr = byte == '\r';
  r->line++;
}

void paged_page_end(PagedTextReader* r) {
  r->after_cr = false;
  builder_page_end(&r->builder);
}

void paged_reader_finish(PagedTextReader* r, PageFormat given, ExchangeNotes* notes) {
  builder_finish(&r->builder);
  Book* book = r->builder.book;
  bool fallback = false;
  book->cells_per_line = book_cells_for(book, given.cells_per_line);
  book->lines_per_page = book_lines_for(book, given.lines_per_page, &fallback);
  if (fallback) {
    exchange_warn(notes, "a page holds more lines than a document's page can (%d): pages are counted every %d lines",
                  BOOK_SIZE_MAX, BOOK_FALLBACK_LINES);
  }
  book_settle_pages(book);
}
