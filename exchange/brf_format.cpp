// brf_format.cpp - BRF in and out; see brf_format.h.
#include "exchange/brf_format.h"

#include <cstring>

namespace {

// Turns BRF bytes into book cells and back through tables built once on first use. The reader
// looks each byte up in one table: a value of 0 or more is a cell, and negative codes mark line
// end, page end, end of file or a bad byte. Runs of cells go straight into the builder's room,
// while line and page ends pass through the shared paged reader. Start comes first, then the
// blocks in file order, then finish, which applies the page format kept since start.
constexpr uint8_t END_MARK = 0x1a;
constexpr uint8_t FF = 0x0c;
constexpr uint8_t CR = 0x0d;
constexpr uint8_t LF = 0x0a;
constexpr int16_t BYTE_LINE_END = -2;
constexpr int16_t BYTE_PAGE_END = -3;
constexpr int16_t BYTE_END = -4;
constexpr int16_t BYTE_BAD = -1;

struct BrfTables {
  int16_t meaning[256];  // pattern 0-63, or a BYTE_ value
  CellGlyphs glyphs;
};

const BrfTables* brf_tables() {
  static BrfTables t;
  static bool built = false;
  if (built) return &t;
  for (int b = 0; b < 256; b++) t.meaning[b] = BYTE_BAD;
  for (int p = 0; p < 64; p++) {
    uint8_t upper = static_cast<uint8_t>(BOOK_BRAILLE_ASCII[p]);
    t.meaning[upper] = static_cast<int16_t>(p);
    // Lower case shares the pattern of the byte 0x20 below it, so 0x61 reads as 0x41. The range
    // stops at 0x5e because 0x5f would map to 0x7f, which stays bad.
    if (upper >= 0x40 && upper <= 0x5e) t.meaning[upper + 0x20] = static_cast<int16_t>(p);
  }
  t.meaning[CR] = t.meaning[LF] = BYTE_LINE_END;
  t.meaning[FF] = BYTE_PAGE_END;
  t.meaning[END_MARK] = BYTE_END;
  t.glyphs.length = 1;
  for (int c = 0; c < 256; c++) t.glyphs.bytes[c][0] = BOOK_BRAILLE_ASCII[c & BOOK_SIX_DOTS];
  built = true;
  return &t;
}

}  // namespace

const CellGlyphs* brf_glyphs() { return &brf_tables()->glyphs; }

const int16_t* brf_pattern_table() { return brf_tables()->meaning; }

void brf_reader_start(BrfReader* r, Book* book, PageFormat given, size_t expected_size) {
  paged_reader_start(&r->paged, book, expected_size, 1);
  r->given = given;
  r->ended = false;
}

int brf_reader_feed(BrfReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes) {
  const int16_t* meaning = brf_tables()->meaning;
  PagedTextReader* paged = &r->paged;
  BookBuilder* b = &paged->builder;
  uint8_t* out = builder_room(b, size);  // a byte is at most a cell
  const uint8_t* taken = out;            // the cells before it are the builder's
  // Once ended is set, later blocks are skipped and still return EXCHANGE_OK, so a caller must act
  // on a refusal when it comes.
  for (size_t i = 0; i < size && !r->ended; i++) {
    int16_t m = meaning[data[i]];
    if (m >= 0) {
      *out++ = static_cast<uint8_t>(m);
      continue;
    }
    // The pending run is handed over before the byte is handled, because line ends and the error
    // column depend on the builder's count: after two cells, a bad byte is reported at column 3.
    if (out != taken) {
      builder_took(b, out);
      taken = out;
      paged->after_cr = false;  // a cell came after the last CR
    }
    if (m == BYTE_LINE_END) {
      paged_line_end(paged, data[i]);
    } else if (m == BYTE_PAGE_END) {
      paged_page_end(paged);
    } else if (m == BYTE_END) {
      r->ended = true;
    } else {
      r->ended = true;
      return exchange_refuse(notes, "line %ld, column %ld: byte 0x%02x is not a braille ASCII character", paged->line,
                             paged_column(paged), data[i]);
    }
  }
  // A block may stop in mid-line, so its last run is handed over here.
  builder_took(b, out);
  if (out != taken) paged->after_cr = false;
  return EXCHANGE_OK;
}

int brf_reader_finish(BrfReader* r, ExchangeNotes* notes) {
  paged_reader_finish(&r->paged, r->given, notes);
  return EXCHANGE_OK;
}

void write_brf(const Book* book, ByteSink* out) { write_paged_text(book, brf_glyphs(), "\r\n", "\f", out); }
