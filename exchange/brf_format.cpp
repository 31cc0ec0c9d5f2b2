// brf_format.cpp - BRF in and out; see brf_format.h.
#include "exchange/brf_format.h"

#include <cstring>

namespace {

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

int brf_pattern_of(uint8_t byte) {
  int16_t m = brf_tables()->meaning[byte];
  return m >= 0 ? m : -1;
}

int read_brf(const uint8_t* data, size_t size, PageFormat given, Book* book, ExchangeNotes* notes) {
  const int16_t* meaning = brf_tables()->meaning;
  PagedTextReader r;
  paged_reader_start(&r, book);
  book->cells.reserve(size);
  for (size_t i = 0; i < size; i++) {
    int16_t m = meaning[data[i]];
    if (m >= 0) {
      r.after_cr = false;
      builder_cell(&r.builder, static_cast<uint8_t>(m));
      continue;
    }
    if (m == BYTE_LINE_END) {
      paged_line_end(&r, data[i], i);
    } else if (m == BYTE_PAGE_END) {
      paged_page_end(&r, i);
    } else if (m == BYTE_END) {
      break;
    } else {
      return exchange_refuse(notes, "line %ld, column %zu: byte 0x%02x is not a braille ASCII character", r.line,
                             i - r.line_start + 1, data[i]);
    }
  }
  paged_reader_finish(&r, given, notes);
  return EXCHANGE_OK;
}

void write_brf(const Book* book, std::string* out) { write_paged_text(book, &brf_tables()->glyphs, "\r\n", "\f", out); }
