// bse_format.cpp - ".bse" files in and out; see bse_format.h.
#include "exchange/bse_format.h"

#include "exchange/brf_format.h"
#include "exchange/zdi_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t FF = 0x0c;
constexpr uint8_t END_MARK = 0x1a;
constexpr int BSE_FIELDS = 8;  // page count and format code, four digits each
constexpr int EMBOSSED_FORMATS[] = {3218, 3222, 3224, 3235};

// A four-digit field read as zodiemb reads it: leading blanks, then digits
// to its end; -1 when that is not what it holds.
int field_value(const uint8_t* at) {
  int i = 0, value = 0;
  while (i < 4 && at[i] == ' ') i++;
  if (i == 4) return -1;
  for (; i < 4; i++) {
    if (at[i] < '0' || at[i] > '9') return -1;
    value = value * 10 + (at[i] - '0');
  }
  return value;
}

// Offset of the body after a header line of exactly 512 characters, or 0.
size_t body_offset(const uint8_t* data, size_t size) {
  size_t n = 0;
  while (n < size && data[n] != '\r' && data[n] != '\n') n++;
  if (n != BSE_HEADER_LENGTH || n == size) return 0;
  if (data[n] == '\r' && n + 1 < size && data[n + 1] == '\n') return n + 2;
  return n + 1;
}

bool embossed_format(int code) {
  for (int c : EMBOSSED_FORMATS) {
    if (c == code) return true;
  }
  return false;
}

}  // namespace

namespace {

// The header gathered (all of it, or the whole of a shorter file): the page
// format, then what followed the header line goes to the body.
int take_header(BseReader* r, ExchangeNotes* notes) {
  size_t at = body_offset(r->header, r->header_count);
  int code = at > 0 ? field_value(r->header + BSE_HEADER_LENGTH - 4) : -1;
  if (at == 0 || field_value(r->header + BSE_HEADER_LENGTH - BSE_FIELDS) < 0 || code < 0) {
    r->ended = true;
    return exchange_refuse(notes, "not a .bse file: the first line is not a header of 512 characters ending in its "
                                  "page count and format code");
  }
  Book* book = r->builder.book;
  book->cells_per_line = code / 100;
  book->lines_per_page = code % 100;
  r->in_body = true;
  r->line = 2;
  return bse_reader_feed(r, r->header + at, r->header_count - at, notes);
}

int read_body(BseReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes) {
  const int16_t* pattern = brf_pattern_table();
  BookBuilder* b = &r->builder;
  uint8_t* out = builder_room(b, size);  // a byte is at most a cell
  const uint8_t* taken = out;            // the cells before it are the builder's
  for (size_t i = 0; i < size; i++) {
    uint8_t c = data[i];
    if (pattern[c] >= 0) {
      *out++ = static_cast<uint8_t>(pattern[c]);
      continue;
    }
    if (out != taken) {
      builder_took(b, out);
      taken = out;
      r->after_cr = false;  // a cell came after the last CR
    }
    bool completes_cr_lf = c == '\n' && r->after_cr;
    r->after_cr = c == '\r';
    if (completes_cr_lf) continue;
    if (c == '\r' || c == '\n' || c == FF) {
      if (c == FF) builder_page_break(b);
      else builder_line_break(b);
      r->line++;
      continue;
    }
    r->ended = true;
    if (c == END_MARK) return EXCHANGE_OK;
    return exchange_refuse(notes, "line %ld, column %u: byte 0x%02x is not a braille ASCII character", r->line,
                           builder_line_cells(b) + 1, c);
  }
  builder_took(b, out);
  if (out != taken) r->after_cr = false;
  return EXCHANGE_OK;
}

}  // namespace

void bse_reader_start(BseReader* r, Book* book, size_t expected_size) {
  book_reset(book);
  book_expect(book, expected_size);
  builder_start(&r->builder, book);
  r->header_count = 0;
  r->in_body = false;
  r->after_cr = false;
  r->ended = false;
  r->line = 1;
}

int bse_reader_feed(BseReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes) {
  if (r->ended) return EXCHANGE_OK;
  if (r->in_body) return read_body(r, data, size, notes);
  size_t take = std::min(size, sizeof r->header - r->header_count);
  std::memcpy(r->header + r->header_count, data, take);
  r->header_count += take;
  if (r->header_count < sizeof r->header) return EXCHANGE_OK;
  int rc = take_header(r, notes);
  return rc == EXCHANGE_OK ? bse_reader_feed(r, data + take, size - take, notes) : rc;
}

int bse_reader_finish(BseReader* r, ExchangeNotes* notes) {
  if (!r->in_body && !r->ended) {
    int rc = take_header(r, notes);
    if (rc != EXCHANGE_OK) return rc;
  }
  builder_finish(&r->builder);
  return EXCHANGE_OK;
}

int write_bse(const Book* book, ByteSink* out, ExchangeNotes* notes) {
  int code = book->cells_per_line * 100 + book->lines_per_page;
  if (book->cells_per_line < 0 || book->cells_per_line > BOOK_SIZE_MAX || book->lines_per_page < 0 ||
      book->lines_per_page > BOOK_SIZE_MAX) {
    return exchange_refuse(notes, "a .bse header cannot hold the page format of %d cells and %d lines",
                           book->cells_per_line, book->lines_per_page);
  }
  if (!embossed_format(code)) {
    exchange_warn(notes, "zodiemb embosses .bse files of the formats 3218, 3222, 3224 and 3235 only, not %04d", code);
  }
  char header[BSE_HEADER_LENGTH + 3];
  std::memset(header, ' ', BSE_HEADER_LENGTH - BSE_FIELDS);
  std::snprintf(header + BSE_HEADER_LENGTH - BSE_FIELDS, BSE_FIELDS + 3, "%04d%04d\r\n", book_page_count(book), code);
  sink_put(out, header, BSE_HEADER_LENGTH + 2);
  const CellGlyphs* glyphs = brf_glyphs();
  for (const BookLine& l : book->lines) {
    put_glyphs(out, book->cells.data() + l.first, l.count, glyphs);
    if (l.end == BOOK_END_LINE) sink_put(out, "\r\n", 2);
    else if (l.end == BOOK_END_PAGE) sink_put(out, "\f", 1);
  }
  return EXCHANGE_OK;
}
