// braille_book.cpp - the book every format is read into; see braille_book.h.
#include "exchange/braille_book.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
  b->count = book->cells.size();
  b->line_first = static_cast<uint32_t>(b->count);
}

// Room is added in steps of at least this many cells, so that cells taken
// one at a time do not resize the vector each time.
constexpr size_t ROOM_STEP = 4096;

uint8_t* builder_room(BookBuilder* b, size_t n) {
  BookVector<uint8_t>& cells = b->book->cells;
  if (cells.size() - b->count < n) cells.resize(b->count + std::max<size_t>(n, ROOM_STEP));
  return cells.data() + b->count;
}

namespace {

void end_line(BookBuilder* b, uint8_t end) {
  b->book->lines.push_back(BookLine{b->line_first, builder_line_cells(b), end});
  b->line_first = static_cast<uint32_t>(b->count);
}

}  // namespace

void builder_line_break(BookBuilder* b) { end_line(b, BOOK_END_LINE); }

void builder_page_break(BookBuilder* b) { end_line(b, BOOK_END_PAGE); }

void builder_page_end(BookBuilder* b) {
  BookVector<BookLine>& lines = b->book->lines;
  if (builder_line_cells(b) == 0 && !lines.empty() && lines.back().end == BOOK_END_LINE) {
    lines.back().end = BOOK_END_PAGE;
  } else {
    end_line(b, BOOK_END_PAGE);
  }
}

void builder_finish(BookBuilder* b) {
  end_line(b, BOOK_END_NONE);
  b->book->cells.resize(b->count);
}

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

namespace {

constexpr uint64_t EVERY_BYTE = 0x0101010101010101ull;
constexpr size_t WORD = sizeof(uint64_t);

// A word of eight cells as it lies in memory.
uint64_t word_at(const uint8_t* at) {
  uint64_t w;
  std::memcpy(&w, at, WORD);
  return w;
}

// How many of the eight cells of w have dot 7 or dot 8: a 1 in each such
// cell's byte, the bytes summed into the top one by the multiplication.
int eight_dot_cells_in(uint64_t w) {
  return static_cast<int>(((((w >> 6) | (w >> 7)) & EVERY_BYTE) * EVERY_BYTE) >> 56);
}

}  // namespace

bool book_has_eight_dots(const Book* book, size_t* first_line) {
  // The cells eight at a time; the line only once one is found.
  const BookVector<uint8_t>& cells = book->cells;
  size_t n = cells.size(), k = 0;
  while (k + WORD <= n && eight_dot_cells_in(word_at(&cells[k])) == 0) k += WORD;
  while (k < n && (cells[k] & (BOOK_DOT7 | BOOK_DOT8)) == 0) k++;
  if (k == n) return false;
  // The last line starting at or before cell k holds it (empty lines before
  // it start there too).
  auto after = std::upper_bound(book->lines.begin(), book->lines.end(), k,
                                [](size_t cell, const BookLine& l) { return cell < l.first; });
  *first_line = static_cast<size_t>(after - book->lines.begin()) - 1;
  return true;
}

long book_drop_eight_dots(Book* book) {
  constexpr uint64_t SIX_DOTS = BOOK_SIX_DOTS * EVERY_BYTE;
  uint8_t* cells = book->cells.data();
  size_t n = book->cells.size(), k = 0;
  long changed = 0;
  for (; k + WORD <= n; k += WORD) {
    uint64_t w = word_at(cells + k);
    changed += eight_dot_cells_in(w);
    w &= SIX_DOTS;
    std::memcpy(cells + k, &w, WORD);
  }
  for (; k < n; k++) {
    if (cells[k] & ~BOOK_SIX_DOTS) changed++;
    cells[k] &= BOOK_SIX_DOTS;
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
