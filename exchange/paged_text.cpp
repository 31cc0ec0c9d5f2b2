// paged_text.cpp - lines and form feeds; see paged_text.h.
#include "exchange/paged_text.h"

#include <cstring>

namespace {

// Bytes of text at p; the new p.
char* put(char* p, const char* text, size_t n) {
  std::memcpy(p, text, n);
  return p + n;
}

}  // namespace

void write_paged_text(const Book* book, const CellGlyphs* glyphs, const char* line_end, const char* page_end,
                      std::string* out) {
  size_t line_n = std::strlen(line_end), page_n = std::strlen(page_end);
  size_t g = static_cast<size_t>(glyphs->length);
  out->resize(book->cells.size() * g + book->lines.size() * (line_n + page_n));
  char* start = out->data();
  char* p = start;
  const uint8_t* cells = book->cells.data();
  BookWalk walk{0, 0};
  for (const BookLine& l : book->lines) {
    const uint8_t* c = cells + l.first;
    if (g == 1) {
      for (uint32_t k = 0; k < l.count; k++) *p++ = glyphs->bytes[c[k]][0];
    } else {
      for (uint32_t k = 0; k < l.count; k++, p += g) std::memcpy(p, glyphs->bytes[c[k]], 4);
    }
    if (l.end == BOOK_END_NONE) break;
    p = put(p, line_end, line_n);
    if (book_step(book, l, &walk) != BOOK_PAGE_GOES_ON) p = put(p, page_end, page_n);
  }
  out->resize(static_cast<size_t>(p - start));
}

void paged_reader_start(PagedTextReader* r, Book* book) {
  book_reset(book);
  builder_start(&r->builder, book);
  r->line = 1;
  r->line_start = 0;
  r->after_cr = false;
}

void paged_line_end(PagedTextReader* r, uint8_t byte, size_t offset) {
  bool completes_cr_lf = byte == '\n' && r->after_cr;
  r->after_cr = byte == '\r';
  r->line_start = offset + 1;
  if (completes_cr_lf) return;
  builder_line_break(&r->builder);
  r->line++;
}

void paged_gap_line_end(PagedTextReader* r, uint8_t byte, size_t offset) {
  bool completes_cr_lf = byte == '\n' && r->after_cr;
  if (completes_cr_lf || builder_line_cells(&r->builder) > 0 || r->builder.book->lines.empty()) {
    paged_line_end(r, byte, offset);
    return;
  }
  paged_page_end(r, offset);
  r->after_cr = byte == '\r';
  r->line++;
}

void paged_page_end(PagedTextReader* r, size_t offset) {
  r->after_cr = false;
  r->line_start = offset + 1;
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
