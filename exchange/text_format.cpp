// text_format.cpp - Unicode braille text in and out; see text_format.h.
#include "exchange/text_format.h"

namespace {

constexpr uint8_t FF = 0x0c;
// U+2800 to U+28FF in UTF-8: E2, A0 + the cell's top two bits, 80 + the other six.
constexpr uint8_t UTF8_BRAILLE_LEAD = 0xe2;
constexpr uint8_t UTF8_BRAILLE_SECOND = 0xa0;
constexpr uint8_t UTF8_CONTINUATION = 0x80;

const CellGlyphs* text_glyphs() {
  static CellGlyphs g;
  static bool built = false;
  if (built) return &g;
  g.length = 3;
  for (int c = 0; c < 256; c++) {
    g.bytes[c][0] = static_cast<char>(UTF8_BRAILLE_LEAD);
    g.bytes[c][1] = static_cast<char>(UTF8_BRAILLE_SECOND + (c >> 6));
    g.bytes[c][2] = static_cast<char>(UTF8_CONTINUATION + (c & 0x3f));
    g.bytes[c][3] = 0;
  }
  built = true;
  return &g;
}

// The code point of the UTF-8 character at data[i] (U+FFFD when it is none)
// and its length, for messages.
unsigned code_point_at(const uint8_t* data, size_t size, size_t i, size_t* length) {
  uint8_t b = data[i];
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  *length = 1;
  if (n == 0 || i + n > size) return 0xfffd;
  unsigned cp = n == 1 ? b : b & (0x7f >> n);
  for (size_t k = 1; k < n; k++) {
    if ((data[i + k] & 0xc0) != 0x80) return 0xfffd;
    cp = cp << 6 | (data[i + k] & 0x3f);
  }
  *length = n;
  return cp;
}

// Counts the characters of a line before offset, for the column of a message.
size_t column_of(const uint8_t* data, size_t line_start, size_t offset) {
  size_t column = 1;
  for (size_t i = line_start; i < offset; i++) {
    if ((data[i] & 0xc0) != 0x80) column++;
  }
  return column;
}

bool has_empty_line(const Book* book) {
  for (const BookLine& l : book->lines) {
    if (l.count == 0 && l.end != BOOK_END_NONE) return true;
  }
  return false;
}

}  // namespace

int read_braille_text(const uint8_t* data, size_t size, bool page_gap, PageFormat given, Book* book,
                      ExchangeNotes* notes) {
  PagedTextReader r;
  paged_reader_start(&r, book);
  book->cells.reserve(size / 3);
  size_t i = size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf ? 3 : 0;
  while (i < size) {
    uint8_t b = data[i];
    if (b == UTF8_BRAILLE_LEAD && i + 2 < size && (data[i + 1] & 0xfc) == UTF8_BRAILLE_SECOND &&
        (data[i + 2] & 0xc0) == UTF8_CONTINUATION) {
      r.after_cr = false;
      builder_cell(&r.builder, static_cast<uint8_t>((data[i + 1] & 3) << 6 | (data[i + 2] & 0x3f)));
      i += 3;
      continue;
    }
    if (b == ' ') {
      r.after_cr = false;
      builder_cell(&r.builder, 0);
    } else if (b == '\r' || b == '\n') {
      if (page_gap) paged_gap_line_end(&r, b, i);
      else paged_line_end(&r, b, i);
    } else if (b == FF) {
      paged_page_end(&r, i);
    } else {
      size_t length;
      unsigned cp = code_point_at(data, size, i, &length);
      return exchange_refuse(notes, "line %ld, column %zu: U+%04X is not a braille cell", r.line,
                             column_of(data, r.line_start, i), cp);
    }
    i++;
  }
  paged_reader_finish(&r, given, notes);
  return EXCHANGE_OK;
}

void write_braille_text(const Book* book, bool page_gap, std::string* out, ExchangeNotes* notes) {
  if (page_gap && has_empty_line(book)) {
    exchange_warn(notes, "the book has empty lines, which read back as page ends where pages are shown as gaps");
  }
  write_paged_text(book, text_glyphs(), "\n", page_gap ? "\n" : "\f", out);
}
