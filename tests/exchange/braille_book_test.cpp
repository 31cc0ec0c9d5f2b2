// The book's whole-book scans against a plain model: the first line with an
// eight-dot cell and the dropping of dots 7 and 8 (read eight cells at a
// time), for every place of such a cell in books of lengths around a word,
// with empty lines starting at the same cell as the line that holds it.
#include "exchange/braille_book.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A book of n cells of six dots (some blank), in lines of five cells with
// an empty line after every second one, and the cells at eights marked with
// dots 7 or 8 (7, 8 or both in turn).
Book book_of(size_t n, const std::vector<size_t>& eights) {
  Book b;
  book_reset(&b);
  for (size_t k = 0; k < n; k++) b.cells.push_back(static_cast<uint8_t>((k * 37) % 64));
  for (size_t i = 0; i < eights.size(); i++) {
    b.cells[eights[i]] |= i % 3 == 0 ? BOOK_DOT7 : i % 3 == 1 ? BOOK_DOT8 : BOOK_DOT7 | BOOK_DOT8;
  }
  uint32_t first = 0;
  for (int line = 0; first < n; line++) {
    uint32_t count = std::min<uint32_t>(5, static_cast<uint32_t>(n) - first);
    b.lines.push_back(BookLine{first, count, BOOK_END_LINE});
    first += count;
    if (line % 2 == 1) b.lines.push_back(BookLine{first, 0, BOOK_END_LINE});
  }
  b.lines.push_back(BookLine{first, 0, BOOK_END_NONE});
  return b;
}

size_t model_first_line(const Book& b) {
  for (size_t i = 0; i < b.lines.size(); i++) {
    for (uint32_t k = 0; k < b.lines[i].count; k++) {
      if (b.cells[b.lines[i].first + k] & (BOOK_DOT7 | BOOK_DOT8)) return i;
    }
  }
  return b.lines.size();
}

TEST(BrailleBook, EightDotCellsAreFoundAndDroppedWhereverTheyStand) {
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 41u}) {
    std::vector<std::vector<size_t>> placings = {{}};
    for (size_t p = 0; p < n; p++) placings.push_back({p});
    if (n > 9) placings.push_back({3, 8, 9, n - 1});
    for (const std::vector<size_t>& eights : placings) {
      Book b = book_of(n, eights);
      size_t expected = model_first_line(b);
      size_t first = 12345;
      bool has = book_has_eight_dots(&b, &first);
      EXPECT_EQ(has, !eights.empty()) << n << " cells";
      if (has) {
        EXPECT_EQ(first, expected) << n << " cells, first at " << eights[0];
      }
      BookVector<uint8_t> six = b.cells;
      for (uint8_t& c : six) c &= BOOK_SIX_DOTS;
      EXPECT_EQ(book_drop_eight_dots(&b), static_cast<long>(eights.size())) << n << " cells";
      EXPECT_EQ(b.cells, six) << n << " cells";
      EXPECT_FALSE(book_has_eight_dots(&b, &first)) << n << " cells";
    }
  }
}

}  // namespace
