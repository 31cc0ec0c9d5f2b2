// text_format.cpp - Unicode braille text in and out; see text_format.h.
#include "exchange/text_format.h"

#include <cstring>

namespace {

constexpr uint8_t FF = 0x0c;
// U+2800 to U+28FF in UTF-8: E2, A0 + the cell's top two bits, 80 + the other six.
constexpr uint8_t UTF8_BRAILLE_LEAD = 0xe2;
constexpr uint8_t UTF8_BRAILLE_SECOND = 0xa0;
constexpr uint8_t UTF8_CONTINUATION = 0x80;

// The length of the UTF-8 character that starts with b (0: b starts none).
size_t utf8_length(uint8_t b) { return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0; }

// The code point of the UTF-8 character at data[i] (U+FFFD when it is none),
// for messages.
unsigned code_point_at(const uint8_t* data, size_t size, size_t i) {
  uint8_t b = data[i];
  size_t n = utf8_length(b);
  if (n == 0 || i + n > size) return 0xfffd;
  unsigned cp = n == 1 ? b : b & (0x7f >> n);
  for (size_t k = 1; k < n; k++) {
    if ((data[i + k] & 0xc0) != 0x80) return 0xfffd;
    cp = cp << 6 | (data[i + k] & 0x3f);
  }
  return cp;
}

// Reads data up to a character the end cuts (unless final: then that is
// read too); *used gets the bytes read.
int scan(TextReader* r, const uint8_t* data, size_t size, bool final, size_t* used, ExchangeNotes* notes) {
  PagedTextReader* paged = &r->paged;
  size_t i = 0;
  if (r->at_start && size > 0) {
    if (size < 3 && !final && data[0] == 0xef) {
      *used = 0;
      return EXCHANGE_OK;
    }
    r->at_start = false;
    if (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf) i = 3;
  }
  // Room is taken a piece at a time: a braille character is three bytes, so
  // room for a cell a byte would overrun the book's room at the file's end.
  BookBuilder* builder = &paged->builder;
  uint8_t* out = builder_room(builder, PAGED_ROOM);
  uint8_t* room_end = out + PAGED_ROOM;
  const uint8_t* taken = out;  // the cells before it are the builder's
  while (i < size) {
    if (out == room_end) {
      if (out != taken) paged->after_cr = false;  // a cell came after the last CR
      builder_took(builder, out);
      out = builder_room(builder, PAGED_ROOM);
      room_end = out + PAGED_ROOM;
      taken = out;
    }
    // A run of braille characters: E2, A0-A3, 80-BF, read as one word.
    for (; i + 2 < size && out < room_end; i += 3) {
      uint32_t w = data[i] | uint32_t{data[i + 1]} << 8 | uint32_t{data[i + 2]} << 16;
      if ((w & 0xc0fcff) != (UTF8_CONTINUATION << 16 | UTF8_BRAILLE_SECOND << 8 | UTF8_BRAILLE_LEAD)) break;
      *out++ = static_cast<uint8_t>((w >> 8 & 3) << 6 | (w >> 16 & 0x3f));
    }
    if (i >= size || out == room_end) continue;
    uint8_t b = data[i];
    if (b == ' ') {
      *out++ = 0;
      i++;
      continue;
    }
    if (out != taken) {
      builder_took(builder, out);
      taken = out;
      paged->after_cr = false;  // a cell came after the last CR
    }
    if (b >= 0x80 && !final && i + utf8_length(b) > size && utf8_length(b) > 0) break;  // the rest comes next
    if (b == '\r' || b == '\n') {
      if (r->page_gap) paged_gap_line_end(paged, b);
      else paged_line_end(paged, b);
    } else if (b == FF) {
      paged_page_end(paged);
    } else {
      r->failed = true;
      return exchange_refuse(notes, "line %ld, column %ld: U+%04X is not a braille cell", paged->line,
                             paged_column(paged), code_point_at(data, size, i));
    }
    i++;
  }
  builder_took(builder, out);
  if (out != taken) paged->after_cr = false;
  *used = i;
  return EXCHANGE_OK;
}

bool has_empty_line(const Book* book) {
  for (const BookLine& l : book->lines) {
    if (l.count == 0 && l.end != BOOK_END_NONE) return true;
  }
  return false;
}

}  // namespace

void text_reader_start(TextReader* r, Book* book, bool page_gap, PageFormat given, size_t expected_size) {
  paged_reader_start(&r->paged, book, expected_size, 3);
  r->given = given;
  r->page_gap = page_gap;
  r->at_start = true;
  r->failed = false;
  r->pending_count = 0;
}

int text_reader_feed(TextReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes) {
  if (r->failed) return EXCHANGE_REFUSED;
  size_t used = 0;
  if (r->pending_count > 0) {
    // The cut character, completed from this block.
    uint8_t joint[8];
    size_t had = r->pending_count, take = size < 4 ? size : 4;
    std::memcpy(joint, r->pending, had);
    std::memcpy(joint + had, data, take);
    if (scan(r, joint, had + take, false, &used, notes) != EXCHANGE_OK) return EXCHANGE_REFUSED;
    if (used < had) {
      r->pending_count = had + take - used;
      std::memmove(r->pending, joint + used, r->pending_count);
      return EXCHANGE_OK;
    }
    data += used - had;
    size -= used - had;
  }
  if (scan(r, data, size, false, &used, notes) != EXCHANGE_OK) return EXCHANGE_REFUSED;
  r->pending_count = size - used;
  std::memcpy(r->pending, data + used, r->pending_count);
  return EXCHANGE_OK;
}

int text_reader_finish(TextReader* r, ExchangeNotes* notes) {
  if (r->failed) return EXCHANGE_REFUSED;
  size_t used = 0;
  if (r->pending_count > 0 && scan(r, r->pending, r->pending_count, true, &used, notes) != EXCHANGE_OK) {
    return EXCHANGE_REFUSED;
  }
  paged_reader_finish(&r->paged, r->given, notes);
  return EXCHANGE_OK;
}

void write_braille_text(const Book* book, bool page_gap, ByteSink* out, ExchangeNotes* notes) {
  if (page_gap && has_empty_line(book)) {
    exchange_warn(notes, "the book has empty lines, which read back as page ends where pages are shown as gaps");
  }
  write_paged_text(book, unicode_braille_glyphs(), "\n", page_gap ? "\n" : "\f", out);
}
