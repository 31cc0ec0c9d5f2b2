// braille_book.h - the form every reader of zodiconv fills and every writer
// reads: the cells of a book line by line, how each line ends, and the page
// size that ends pages by counting.
//
// A cell is one byte, the offset of its Unicode braille character from
// U+2800: bit k is dot k+1, so bits 0-5 are the six-dot pattern, bit 6 dot 7
// and bit 7 dot 8. A line ends with a line break, with a page break (the
// page ends after it), or not at all (the book's last line, which may be
// empty). As in a document, a page also ends after its lines_per_page-th
// line (when lines_per_page is above 0) without any mark.
//
// The formats without a page size of their own (BRF, text, PEF) mark only
// "the page ends here"; book_settle_pages turns such a mark on a page that
// is already full into a plain line break, so that an implicit page end
// comes back as a line count where it falls on the page size.
//
// State owned: none; the Book records it is handed.
// Invariants of a finished Book: lines is never empty; only the last line
// has BOOK_END_NONE; the lines' cells lie one after another in cells, in
// order, covering it exactly.
// May call: exchange/page_size.h, platform/large_memory (a large book's
// room), the C++ standard library.
#pragma once

#include "exchange/page_size.h"
#include "platform/large_memory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

constexpr uint8_t BOOK_DOT7 = 0x40;
constexpr uint8_t BOOK_DOT8 = 0x80;
constexpr uint8_t BOOK_SIX_DOTS = 0x3f;

// North American Braille ASCII, the characters of BRF files and of the kit's
// cell table, in the order of the six-dot patterns 0 to 63.
constexpr char BOOK_BRAILLE_ASCII[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

// How a line ends.
constexpr uint8_t BOOK_END_LINE = 0;  // a line break
constexpr uint8_t BOOK_END_PAGE = 1;  // a page break: the page ends after this line
constexpr uint8_t BOOK_END_NONE = 2;  // the last line of the book, no break

struct BookLine {
  uint32_t first;  // index of its first cell in Book::cells
  uint32_t count;  // cells
  uint8_t end;     // BOOK_END_
};

// The allocator of a book's vectors: the room of a large book is taken in
// huge pages (platform/large_memory.h), so that filling it does not take a
// page fault every 4 KB; a small one comes from the heap.
template <typename T>
struct BookAllocator {
  using value_type = T;
  BookAllocator() = default;
  template <typename U>
  constexpr BookAllocator(const BookAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    size_t bytes = n * sizeof(T);
    if (bytes < LARGE_MEMORY_LEAST) return static_cast<T*>(::operator new(bytes));
    void* block = large_memory_take(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) noexcept {
    size_t bytes = n * sizeof(T);
    if (bytes < LARGE_MEMORY_LEAST) ::operator delete(block);
    else large_memory_give_back(block, bytes);
  }
  // Room a vector grows by is left as it is, not filled with zeros: a
  // reader writes every cell before the book counts it.
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const BookAllocator&, const BookAllocator&) { return true; }
};
template <typename T>
using BookVector = std::vector<T, BookAllocator<T>>;

struct Book {
  BookVector<uint8_t> cells;
  BookVector<BookLine> lines;
  int cells_per_line;  // 0-99
  int lines_per_page;  // 0-99; 0: pages end at page breaks only
};

void book_reset(Book* book);
// Makes room at once for a book of about cells cells, so that reading it
// never moves what was read (the room costs nothing until it is used).
void book_expect(Book* book, size_t cells);

// How a line ended the page, as a walk through the book meets it.
constexpr int BOOK_PAGE_GOES_ON = 0;
constexpr int BOOK_PAGE_FULL = 1;      // its lines_per_page-th line ended with a line break
constexpr int BOOK_PAGE_BROKEN = 2;    // a page break

// The place of a line in its book, counted from 0.
struct BookWalk {
  long page;
  long line;  // within the page
};

// Moves the walk past line (the line at walk's place) and tells how it
// ended the page.
int book_step(const Book* book, const BookLine& line, BookWalk* walk);

// The walk's place of line index i (pages and lines from 0).
BookWalk book_place_of(const Book* book, size_t index);

// Building a book from a stream of cells and marks. While a book is being
// built its cells vector is the room the cells are written into: it holds
// the count cells read so far and room after them; builder_finish cuts it to
// the cells. A reader's loop over a block takes room for the block's cells
// at once and writes them through a pointer of its own (a store through a
// uint8_t pointer may alias anything, so writing through the vector or the
// builder would reload them at every cell); it gives the builder its place
// back before any other builder call.
struct BookBuilder {
  Book* book;
  uint32_t line_first;  // first cell of the line being read
  size_t count;         // cells read
};
void builder_start(BookBuilder* b, Book* book);
// Where the next cell goes, with room for n cells from there.
uint8_t* builder_room(BookBuilder* b, size_t n);
// The cells written at builder_room's place up to end are read.
inline void builder_took(BookBuilder* b, const uint8_t* end) {
  b->count = static_cast<size_t>(end - b->book->cells.data());
}
inline void builder_cell(BookBuilder* b, uint8_t cell) {
  *builder_room(b, 1) = cell;
  b->count++;
}
// The line being read ends with a line break.
void builder_line_break(BookBuilder* b);
// A page break that ends the line being read (documents, .bse).
void builder_page_break(BookBuilder* b);
// "The page ends here" (a form feed in BRF or text, the end of a PEF page):
// ends the line being read with a page break when it has cells, else marks
// the line before it, unless that line already ends its page.
void builder_page_end(BookBuilder* b);
// The line being read is the last one; the cells vector holds the cells.
void builder_finish(BookBuilder* b);
// Cells of the line being read so far.
inline uint32_t builder_line_cells(const BookBuilder* b) { return static_cast<uint32_t>(b->count) - b->line_first; }

// Turns a page break on a full page (the lines_per_page-th line) into a line
// break: the page ends there by counting.
void book_settle_pages(Book* book);

// The most cells in a line and the most lines in a page, counting pages at
// page breaks only (a last line without cells is not counted).
int book_longest_line(const Book* book);
long book_longest_page(const Book* book);

// The page size for a book read from a file without one: the given value
// when above -1, else at least the kit's and enough for the longest line or
// page; a page longer than a header can hold gives the BRF form's 25 lines
// (*fallback set).
int book_cells_for(const Book* book, int given);
int book_lines_for(const Book* book, int given, bool* fallback);

// True when some cell has dot 7 or dot 8; *first_line gets the index of the
// first line holding one.
bool book_has_eight_dots(const Book* book, size_t* first_line);
// Drops dots 7 and 8 of every cell; the number of cells changed.
long book_drop_eight_dots(Book* book);

// The dots of a cell as a user reads them ("dots 1-2-3-7"; "a blank cell"),
// into out of BOOK_DOTS_TEXT bytes.
constexpr int BOOK_DOTS_TEXT = 32;
void book_dots_text(uint8_t cell, char out[BOOK_DOTS_TEXT]);
