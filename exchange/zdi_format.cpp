// zdi_format.cpp - documents in and out; see zdi_format.h.
#include "exchange/zdi_format.h"

#include "common/document_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Reads and writes documents made of a header line and then two-byte units: a cell, a line break
// (CR LF) or a page break (form feed and space). zdi_build_tables comes first, since the reader
// and the writer look units up in its tables. Reading runs start, feed for each block, then
// finish; the ZdiReader carries a partial header or an odd byte between blocks, while cells go
// straight into the book and a line is added at each break. write_zdi makes its checks before it
// sends a byte.
constexpr char SECOND_OF_DOTS_7_8[4] = {' ', '!', '0', '1'};  // none, 7, 8, both

bool usable_character(uint8_t c) { return c > DOC_CELL_MIN && c <= DOC_CELL_MAX; }

uint8_t dots_7_8_of_second(uint8_t second) {
  for (int i = 0; i < 4; i++) {
    // Bit 0 of the index is dot 7 and bit 1 is dot 8, so '1', at index 3, gives both. A space
    // gives 0, which is why no match needs another value.
    if (SECOND_OF_DOTS_7_8[i] == second) return static_cast<uint8_t>(((i & 1) ? BOOK_DOT7 : 0) | ((i & 2) ? BOOK_DOT8 : 0));
  }
  return 0xff;  // no second character of a cell
}

// The character each pattern is written with, or 0 when it has none.
void characters_of_patterns(const CellTable* table, const CellIndex* index, uint8_t out[64]) {
  std::memset(out, 0, 64);
  out[0] = ' ';
  bool seen[64] = {};
  for (const CellEntry& e : table->entries) {
    if (e.pattern == 0 || e.pattern >= 64 || seen[e.pattern]) continue;
    // Marked before the test below, so only a pattern's first entry counts: if that one fails, the
    // pattern stays without a character. The test also asks that the character reads back as the
    // same pattern.
    seen[e.pattern] = true;
    if (usable_character(e.character) && index->pattern_of[e.character] == e.pattern) out[e.pattern] = e.character;
  }
}

// "page 3, line 5" of the line being read, counted from 1.
int refuse_at(const Book* book, ExchangeNotes* notes, const char* what, const uint8_t* bytes, int count) {
  // lines holds just the finished lines, so its size is the index of the line being read.
  BookWalk at = book_place_of(book, book->lines.size());
  char shown[16];
  std::snprintf(shown, sizeof shown, count == 2 ? "0x%02x 0x%02x" : "0x%02x", bytes[0], count == 2 ? bytes[1] : 0);
  return exchange_refuse(notes, "page %ld, line %ld: %s (%s)", at.page + 1, at.line + 1, what, shown);
}

// The length is tested first, since zdi_reader_finish also brings a header that the end of the
// file cut short. The digit test is what two_digits relies on.
bool header_fits(const uint8_t* data, size_t size) {
  if (size < static_cast<size_t>(DOC_HEADER_SIZE)) return false;
  for (int i = 0; i < DOC_HEADER_TEXT; i++) {
    if (data[i] == DOC_CR || data[i] == DOC_LF) return false;
  }
  for (int i = DOC_CELLS_PER_LINE_OFFSET; i < DOC_HEADER_TEXT; i++) {
    if (data[i] < '0' || data[i] > '9') return false;
  }
  return data[DOC_HEADER_TEXT] == DOC_CR && data[DOC_HEADER_TEXT + 1] == DOC_LF;
}

int two_digits(const uint8_t* at) { return (at[0] - '0') * 10 + (at[1] - '0'); }

}  // namespace

void zdi_build_tables(const CellTable* table, ZdiTables* out) {
  CellIndex index;
  build_cell_index(table, &index);
  for (int c = 0; c < 256; c++) {
    bool cell = c >= DOC_CELL_MIN && c <= DOC_CELL_MAX && index.pattern_of[c] != CELL_INDEX_NONE;
    out->first_half[c] = cell ? static_cast<uint16_t>(index.pattern_of[c]) : ZDI_NOT_A_CELL;
    uint8_t dots = dots_7_8_of_second(static_cast<uint8_t>(c));
    out->second_half[c] = dots != 0xff ? dots : ZDI_NOT_A_CELL;
  }
  // Set after the loop, which writes every entry. The break flags are joined with ZDI_NOT_A_CELL
  // so that read_units hands these units to take_break.
  out->first_half[DOC_CR] = ZDI_NOT_A_CELL | ZDI_LINE_BREAK;
  out->first_half[DOC_FF] = ZDI_NOT_A_CELL | ZDI_PAGE_BREAK;
  uint8_t character[64];
  characters_of_patterns(table, &index, character);
  out->glyphs.length = 2;
  out->every_cell_writable = true;
  for (int cell = 0; cell < 256; cell++) {
    // This is 0 when the pattern has no character; writable records that, and write_zdi refuses
    // such a cell before its glyph is used.
    out->glyphs.bytes[cell][0] = static_cast<char>(character[cell & BOOK_SIX_DOTS]);
    out->glyphs.bytes[cell][1] = SECOND_OF_DOTS_7_8[((cell & BOOK_DOT7) ? 1 : 0) | ((cell & BOOK_DOT8) ? 2 : 0)];
    out->glyphs.bytes[cell][2] = out->glyphs.bytes[cell][3] = 0;
    out->writable[cell] = character[cell & BOOK_SIX_DOTS] != 0;
    out->every_cell_writable = out->every_cell_writable && out->writable[cell];
  }
}

namespace {

// A unit that is no cell: a line break, a page break, or a refusal. cells
// of the book are read so far.
int take_break(ZdiReader* r, uint8_t first, uint8_t second, size_t cells, ExchangeNotes* notes) {
  uint16_t kind = r->tables->first_half[first];
  Book* book = r->book;
  // A line starts where the one before ended: after a line with first 40 and count 12, this is 52.
  uint32_t line_first = book->lines.empty() ? 0 : book->lines.back().first + book->lines.back().count;
  uint32_t count = static_cast<uint32_t>(cells) - line_first;
  if ((kind & ZDI_LINE_BREAK) != 0 && second == DOC_LF) {
    book->lines.push_back(BookLine{line_first, count, BOOK_END_LINE});
    return EXCHANGE_OK;
  }
  if ((kind & ZDI_PAGE_BREAK) != 0 && second == ' ') {
    book->lines.push_back(BookLine{line_first, count, BOOK_END_PAGE});
    return EXCHANGE_OK;
  }
  r->ended = true;
  uint8_t shown[2] = {first, second};
  // Drops the unfinished line's cells and the spare room read_units added, so the cells end with
  // the last whole line.
  book->cells.resize(line_first);
  return refuse_at(book, notes, "not a cell, a line break or a page break", shown, 2);
}

int take_header(ZdiReader* r, ExchangeNotes* notes) {
  if (!header_fits(r->header, r->header_count)) {
    r->ended = true;
    return exchange_refuse(notes, "not a document: the first line is not a header of 62 characters and CR LF "
                                  "with the page format in its last four digits");
  }
  r->book->cells_per_line = two_digits(r->header + DOC_CELLS_PER_LINE_OFFSET);
  r->book->lines_per_page = two_digits(r->header + DOC_LINES_PER_PAGE_OFFSET);
  return EXCHANGE_OK;
}

// Units of the body; an odd byte at the end is carried to the next block.
int read_units(ZdiReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes) {
  const uint16_t* first_half = r->tables->first_half;
  const uint16_t* second_half = r->tables->second_half;
  BookVector<uint8_t>& cells = r->book->cells;
  // Room for every cell the block can hold; cut to what it held after.
  size_t had = cells.size();
  // Rounded up for a carried byte: with one, a block of 3 bytes holds 2 cells, and 3 / 2 would
  // make room for 1.
  cells.resize(had + (size + 1) / 2);
  // These pointers stay valid through the loops because take_break resizes cells only when it
  // refuses, and then this method returns.
  uint8_t* start = cells.data();
  uint8_t* out = start + had;
  size_t i = 0;
  if (r->carried >= 0 && size > 0) {
    uint8_t first = static_cast<uint8_t>(r->carried);
    r->carried = -1;
    // A half that is no cell lifts the joined value to ZDI_NOT_A_CELL or above, so one comparison
    // tests both halves.
    uint16_t v = first_half[first] | second_half[data[0]];
    if (v < ZDI_NOT_A_CELL) *out++ = static_cast<uint8_t>(v);
    else if (take_break(r, first, data[0], static_cast<size_t>(out - start), notes) != EXCHANGE_OK) return EXCHANGE_REFUSED;
    i = 1;
  }
  for (; i + 1 < size; i += 2) {
    // Four cells at a time while no break comes among them.
    while (i + 7 < size) {
      uint16_t v0 = first_half[data[i]] | second_half[data[i + 1]];
      uint16_t v1 = first_half[data[i + 2]] | second_half[data[i + 3]];
      uint16_t v2 = first_half[data[i + 4]] | second_half[data[i + 5]];
      uint16_t v3 = first_half[data[i + 6]] | second_half[data[i + 7]];
      // None of the four is stored yet. The single step below takes the first of them, and the
      // next round tries four again from there.
      if ((v0 | v1 | v2 | v3) >= ZDI_NOT_A_CELL) break;
      out[0] = static_cast<uint8_t>(v0);
      out[1] = static_cast<uint8_t>(v1);
      out[2] = static_cast<uint8_t>(v2);
      out[3] = static_cast<uint8_t>(v3);
      out += 4;
      i += 8;
    }
    if (i + 1 >= size) break;
    uint16_t v = first_half[data[i]] | second_half[data[i + 1]];
    if (v < ZDI_NOT_A_CELL) {
      *out++ = static_cast<uint8_t>(v);
    } else if (take_break(r, data[i], data[i + 1], static_cast<size_t>(out - start), notes) != EXCHANGE_OK) {
      return EXCHANGE_REFUSED;
    }
  }
  // The next block and zdi_reader_finish take cells.size() as the number of cells read.
  cells.resize(static_cast<size_t>(out - start));
  if (i < size) r->carried = data[i];
  return EXCHANGE_OK;
}

}  // namespace

void zdi_reader_start(ZdiReader* r, const ZdiTables* tables, Book* book, size_t expected_size) {
  book_reset(book);
  book_expect(book, expected_size / 2);
  r->tables = tables;
  r->book = book;
  r->header_count = 0;
  r->carried = -1;
  r->ended = false;
}

int zdi_reader_feed(ZdiReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes) {
  if (r->ended) return EXCHANGE_OK;
  if (r->header_count < sizeof r->header) {
    size_t take = std::min(size, sizeof r->header - r->header_count);
    std::memcpy(r->header + r->header_count, data, take);
    r->header_count += take;
    data += take;
    size -= take;
    if (r->header_count < sizeof r->header) return EXCHANGE_OK;
    if (take_header(r, notes) != EXCHANGE_OK) return EXCHANGE_REFUSED;
  }
  // The mark counts at any byte, not just at the start of a unit. As a second half it leaves the
  // first half in carried, and zdi_reader_finish then refuses the body.
  const void* mark = std::memchr(data, DOC_END_MARK, size);
  if (mark != nullptr) {
    size = static_cast<size_t>(static_cast<const uint8_t*>(mark) - data);
    r->ended = true;
  }
  return read_units(r, data, size, notes);
}

int zdi_reader_finish(ZdiReader* r, ExchangeNotes* notes) {
  if (r->header_count < sizeof r->header && take_header(r, notes) != EXCHANGE_OK) return EXCHANGE_REFUSED;
  Book* book = r->book;
  uint32_t line_first = book->lines.empty() ? 0 : book->lines.back().first + book->lines.back().count;
  if (r->carried >= 0) {
    uint8_t shown[1] = {static_cast<uint8_t>(r->carried)};
    book->cells.resize(line_first);
    return refuse_at(book, notes, "the body ends in the middle of a cell", shown, 1);
  }
  // Added even when it has no cells, so a book read to its end has at least one line.
  book->lines.push_back(BookLine{line_first, static_cast<uint32_t>(book->cells.size()) - line_first, BOOK_END_NONE});
  return EXCHANGE_OK;
}

int book_page_count(const Book* book) {
  BookWalk walk{0, 0};
  for (const BookLine& l : book->lines) book_step(book, l, &walk);
  // Needs at least one line, for back(). The count is doubled because a cell takes two characters
  // in the body: 10 cells end at 20.
  BodyPosition end{walk.page, walk.line, 2L * book->lines.back().count};
  return page_count_at_end(&end);
}

int write_zdi(const Book* book, const ZdiTables* tables, ByteSink* out, ExchangeNotes* notes) {
  BookWalk walk{0, 0};
  // The scan is skipped when every cell has a character. Otherwise it covers the whole book before
  // the sink is touched, so a refusal leaves no partial document.
  for (size_t i = 0; i < book->lines.size() && !tables->every_cell_writable; i++) {
    const BookLine& l = book->lines[i];
    for (uint32_t k = 0; k < l.count; k++) {
      uint8_t cell = book->cells[l.first + k];
      if (tables->writable[cell]) continue;
      char dots[BOOK_DOTS_TEXT];
      book_dots_text(cell, dots);
      return exchange_refuse(notes, "page %ld, line %ld: zodi.dic has no character for the cell of %s", walk.page + 1,
                             walk.line + 1, dots);
    }
    book_step(book, l, &walk);
  }
  DocumentHeader h;
  std::memset(h.label, ' ', sizeof h.label);
  h.page_count = book_page_count(book);
  h.cells_per_line = book->cells_per_line;
  h.lines_per_page = book->lines_per_page;
  char header[DOC_HEADER_SIZE];
  if (format_header(&h, header) != DOC_OK) {
    return exchange_refuse(notes, "a document cannot hold the page format of %d cells and %d lines",
                           book->cells_per_line, book->lines_per_page);
  }
  sink_put(out, header, DOC_HEADER_SIZE);
  const uint8_t* cells = book->cells.data();
  for (const BookLine& l : book->lines) {
    put_glyphs(out, cells + l.first, l.count, &tables->glyphs);
    // These are the pairs take_break accepts; a line that ends with BOOK_END_NONE gets no bytes
    // after its cells.
    if (l.end == BOOK_END_LINE) sink_put(out, "\r\n", 2);
    else if (l.end == BOOK_END_PAGE) sink_put(out, "\f ", 2);
  }
  return EXCHANGE_OK;
}
