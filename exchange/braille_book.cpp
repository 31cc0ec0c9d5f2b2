// braille_book.cpp - the book every format is read into; see braille_book.h.
#include "exchange/braille_book.h"

#include <algorithm>
#include <cstdio>

void book_reset(Book* book) {
  book->cells.clear();
  book->lines.clear();
  book->cells_per_line = BOOK_DEFAULT_CELLS;
  book->lines_per_page = BOOK_DEFAULT_LINES;
}

void book_expect(Book* book, size_t cells) {
  book->cells.reserve(cells);
  book->lines.reserve(cells / 16 + 16);  // a line of 16 cells on average, or more lines later
}

int book_step(const Book* book, const BookLine& line, BookWalk* walk) {
  if (line.end == BOOK_END_PAGE) {
    walk->page++;
    walk->line = 0;
    return BOOK_PAGE_BROKEN;
  }
  if (line.end == BOOK_END_NONE) return BOOK_PAGE_GOES_ON;
  walk->line++;
  if (book->lines_per_page > 0 && walk->line == book->lines_per_page) {
    walk->page++;
    walk->line = 0;
    return BOOK_PAGE_FULL;
  }
  return BOOK_PAGE_GOES_ON;
}

BookWalk book_place_of(const Book* book, size_t index) {
  BookWalk walk{0, 0};
  for (size_t i = 0; i < index && i < book->lines.size(); i++) book_step(book, book->lines[i], &walk);
  return walk;
}

void builder_start(BookBuilder* b, Book* book) {
  b->book = book;
  b->line_first = static_cast<uint32_t>(book->cells.size());
}

namespace {

void end_line(BookBuilder* b, uint8_t end) {
  b->book->lines.push_back(BookLine{b->line_first, builder_line_cells(b), end});
  b->line_first = static_cast<uint32_t>(b->book->cells.size());
}

}  // namespace

void builder_line_break(BookBuilder* b) { end_line(b, BOOK_END_LINE); }

void builder_page_break(BookBuilder* b) { end_line(b, BOOK_END_PAGE); }

void builder_page_end(BookBuilder* b) {
  std::vector<BookLine>& lines = b->book->lines;
  if (builder_line_cells(b) == 0 && !lines.empty() && lines.back().end == BOOK_END_LINE) {
    lines.back().end = BOOK_END_PAGE;
  } else {
    end_line(b, BOOK_END_PAGE);
  }
}

void builder_finish(BookBuilder* b) { end_line(b, BOOK_END_NONE); }

void book_settle_pages(Book* book) {
  if (book->lines_per_page <= 0) return;
  long line = 0;
  for (BookLine& l : book->lines) {
    if (l.end == BOOK_END_NONE) break;
    line++;
    if (l.end == BOOK_END_PAGE && line == book->lines_per_page) l.end = BOOK_END_LINE;
    if (l.end == BOOK_END_PAGE || line == book->lines_per_page) line = 0;
  }
}

int book_longest_line(const Book* book) {
  uint32_t most = 0;
  for (const BookLine& l : book->lines) most = std::max(most, l.count);
  return static_cast<int>(std::min<uint32_t>(most, 1u << 30));
}

long book_longest_page(const Book* book) {
  long most = 0, line = 0;
  for (const BookLine& l : book->lines) {
    if (l.end != BOOK_END_NONE || l.count > 0) line++;
    most = std::max(most, line);
    if (l.end == BOOK_END_PAGE) line = 0;
  }
  return most;
}

int book_cells_for(const Book* book, int given) {
  if (given >= 0) return given;
  return page_cells_for(book_longest_line(book));
}

int book_lines_for(const Book* book, int given, bool* fallback) {
  *fallback = false;
  if (given >= 0) return given;
  return page_lines_for(book_longest_page(book), fallback);
}

bool book_has_eight_dots(const Book* book, size_t* first_line) {
  for (size_t i = 0; i < book->lines.size(); i++) {
    const BookLine& l = book->lines[i];
    for (uint32_t k = 0; k < l.count; k++) {
      if (book->cells[l.first + k] & (BOOK_DOT7 | BOOK_DOT8)) {
        *first_line = i;
        return true;
      }
    }
  }
  return false;
}

long book_drop_eight_dots(Book* book) {
  long changed = 0;
  for (uint8_t& c : book->cells) {
    if (c & ~BOOK_SIX_DOTS) {
      c &= BOOK_SIX_DOTS;
      changed++;
    }
  }
  return changed;
}

void book_dots_text(uint8_t cell, char out[BOOK_DOTS_TEXT]) {
  if (cell == 0) {
    std::snprintf(out, BOOK_DOTS_TEXT, "a blank cell");
    return;
  }
  int n = std::snprintf(out, BOOK_DOTS_TEXT, "dots ");
  for (int dot = 1; dot <= 8; dot++) {
    if ((cell & (1 << (dot - 1))) == 0) continue;
    n += std::snprintf(out + n, static_cast<size_t>(BOOK_DOTS_TEXT - n), "%s%d", n > 5 ? "-" : "", dot);
  }
}
