// zdi_format.cpp - documents in and out; see zdi_format.h.
#include "exchange/zdi_format.h"

#include "common/document_file.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char SECOND_OF_DOTS_7_8[4] = {' ', '!', '0', '1'};  // none, 7, 8, both

bool usable_character(uint8_t c) { return c > DOC_CELL_MIN && c <= DOC_CELL_MAX; }

uint8_t dots_7_8_of_second(uint8_t second) {
  for (int i = 0; i < 4; i++) {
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
    seen[e.pattern] = true;
    if (usable_character(e.character) && index->pattern_of[e.character] == e.pattern) out[e.pattern] = e.character;
  }
}

// "page 3, line 5" of the line being read, counted from 1.
int refuse_at(const Book* book, ExchangeNotes* notes, const char* what, const uint8_t* bytes, int count) {
  BookWalk at = book_place_of(book, book->lines.size());
  char shown[16];
  std::snprintf(shown, sizeof shown, count == 2 ? "0x%02x 0x%02x" : "0x%02x", bytes[0], count == 2 ? bytes[1] : 0);
  return exchange_refuse(notes, "page %ld, line %ld: %s (%s)", at.page + 1, at.line + 1, what, shown);
}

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
  for (int unit = 0; unit < 65536; unit++) {
    int first = unit >> 8, second = unit & 0xff;
    uint16_t v = ZDI_UNIT_BAD;
    if (first == DOC_CR && second == DOC_LF) v = ZDI_UNIT_LINE;
    else if (first == DOC_FF && second == ' ') v = ZDI_UNIT_PAGE;
    else if (first >= DOC_CELL_MIN && first <= DOC_CELL_MAX && index.pattern_of[first] != CELL_INDEX_NONE &&
             dots_7_8_of_second(static_cast<uint8_t>(second)) != 0xff) {
      v = static_cast<uint16_t>(index.pattern_of[first] | dots_7_8_of_second(static_cast<uint8_t>(second)));
    }
    out->cell_of_unit[unit] = v;
  }
  uint8_t character[64];
  characters_of_patterns(table, &index, character);
  for (int cell = 0; cell < 256; cell++) {
    out->code_of_cell[cell][0] = static_cast<char>(character[cell & BOOK_SIX_DOTS]);
    out->code_of_cell[cell][1] = SECOND_OF_DOTS_7_8[((cell & BOOK_DOT7) ? 1 : 0) | ((cell & BOOK_DOT8) ? 2 : 0)];
    out->writable[cell] = character[cell & BOOK_SIX_DOTS] != 0;
  }
}

int read_zdi(const uint8_t* data, size_t size, const ZdiTables* tables, Book* book, ExchangeNotes* notes) {
  book_reset(book);
  if (!header_fits(data, size)) {
    return exchange_refuse(notes, "not a document: the first line is not a header of 62 characters and CR LF "
                                  "with the page format in its last four digits");
  }
  book->cells_per_line = two_digits(data + DOC_CELLS_PER_LINE_OFFSET);
  book->lines_per_page = two_digits(data + DOC_LINES_PER_PAGE_OFFSET);
  const uint8_t* body = data + DOC_HEADER_SIZE;
  size_t n = size - DOC_HEADER_SIZE;
  const void* mark = std::memchr(body, DOC_END_MARK, n);
  if (mark != nullptr) n = static_cast<size_t>(static_cast<const uint8_t*>(mark) - body);

  // Cells go straight into place; the vector is cut to its length at the end.
  book->cells.resize(n / 2);
  uint8_t* cells = book->cells.data();
  uint32_t count = 0, line_first = 0;
  const uint16_t* cell_of_unit = tables->cell_of_unit;
  for (size_t i = 0; i + 1 < n; i += 2) {
    uint16_t v = cell_of_unit[body[i] << 8 | body[i + 1]];
    if (v < 0x100) {
      cells[count++] = static_cast<uint8_t>(v);
      continue;
    }
    if (v == ZDI_UNIT_BAD) {
      book->cells.resize(line_first);
      return refuse_at(book, notes, "not a cell, a line break or a page break", body + i, 2);
    }
    book->lines.push_back(BookLine{line_first, count - line_first, v == ZDI_UNIT_LINE ? BOOK_END_LINE : BOOK_END_PAGE});
    line_first = count;
  }
  if (n % 2 != 0) {
    book->cells.resize(line_first);
    return refuse_at(book, notes, "the body ends in the middle of a cell", body + n - 1, 1);
  }
  book->lines.push_back(BookLine{line_first, count - line_first, BOOK_END_NONE});
  book->cells.resize(count);
  return EXCHANGE_OK;
}

int book_page_count(const Book* book) {
  BookWalk walk{0, 0};
  for (const BookLine& l : book->lines) book_step(book, l, &walk);
  BodyPosition end{walk.page, walk.line, 2L * book->lines.back().count};
  return page_count_at_end(&end);
}

int write_zdi(const Book* book, const ZdiTables* tables, std::string* out, ExchangeNotes* notes) {
  BookWalk walk{0, 0};
  size_t breaks = 0;
  for (size_t i = 0; i < book->lines.size(); i++) {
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
    if (l.end != BOOK_END_NONE) breaks++;
  }
  DocumentHeader h;
  std::memset(h.label, ' ', sizeof h.label);
  h.page_count = book_page_count(book);
  h.cells_per_line = book->cells_per_line;
  h.lines_per_page = book->lines_per_page;
  out->assign(DOC_HEADER_SIZE + 2 * (book->cells.size() + breaks), '\0');
  char* p = out->data();
  if (format_header(&h, p) != DOC_OK) {
    return exchange_refuse(notes, "a document cannot hold the page format of %d cells and %d lines",
                           book->cells_per_line, book->lines_per_page);
  }
  p += DOC_HEADER_SIZE;
  const uint8_t* cells = book->cells.data();
  for (const BookLine& l : book->lines) {
    for (uint32_t k = 0; k < l.count; k++) {
      std::memcpy(p, tables->code_of_cell[cells[l.first + k]], 2);
      p += 2;
    }
    if (l.end == BOOK_END_LINE) std::memcpy(p, "\r\n", 2);
    else if (l.end == BOOK_END_PAGE) std::memcpy(p, "\f ", 2);
    else continue;
    p += 2;
  }
  return EXCHANGE_OK;
}
