// bse_format.cpp - ".bse" files in and out; see bse_format.h.
#include "exchange/bse_format.h"

#include "exchange/brf_format.h"
#include "exchange/zdi_format.h"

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

int read_bse(const uint8_t* data, size_t size, Book* book, ExchangeNotes* notes) {
  book_reset(book);
  size_t at = body_offset(data, size);
  int code = at > 0 ? field_value(data + BSE_HEADER_LENGTH - 4) : -1;
  if (at == 0 || field_value(data + BSE_HEADER_LENGTH - BSE_FIELDS) < 0 || code < 0) {
    return exchange_refuse(notes, "not a .bse file: the first line is not a header of 512 characters ending in its "
                                  "page count and format code");
  }
  book->cells_per_line = code / 100;
  book->lines_per_page = code % 100;
  BookBuilder b;
  builder_start(&b, book);
  long line = 2;
  size_t line_start = at;
  for (size_t i = at; i < size && data[i] != END_MARK; i++) {
    uint8_t c = data[i];
    int pattern = brf_pattern_of(c);
    if (pattern >= 0) {
      builder_cell(&b, static_cast<uint8_t>(pattern));
      continue;
    }
    if (c == '\r' || c == '\n' || c == FF) {
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n') i++;
      if (c == FF) builder_page_break(&b);
      else builder_line_break(&b);
      line++;
      line_start = i + 1;
      continue;
    }
    return exchange_refuse(notes, "line %ld, column %zu: byte 0x%02x is not a braille ASCII character", line,
                           i - line_start + 1, c);
  }
  builder_finish(&b);
  return EXCHANGE_OK;
}

int write_bse(const Book* book, std::string* out, ExchangeNotes* notes) {
  int code = book->cells_per_line * 100 + book->lines_per_page;
  if (book->cells_per_line < 0 || book->cells_per_line > BOOK_SIZE_MAX || book->lines_per_page < 0 ||
      book->lines_per_page > BOOK_SIZE_MAX) {
    return exchange_refuse(notes, "a .bse header cannot hold the page format of %d cells and %d lines",
                           book->cells_per_line, book->lines_per_page);
  }
  if (!embossed_format(code)) {
    exchange_warn(notes, "zodiemb embosses .bse files of the formats 3218, 3222, 3224 and 3235 only, not %04d", code);
  }
  char fields[BSE_FIELDS + 3];
  std::snprintf(fields, sizeof fields, "%04d%04d\r\n", book_page_count(book), code);
  out->assign(BSE_HEADER_LENGTH - BSE_FIELDS, ' ');
  out->append(fields);
  size_t header = out->size();
  out->resize(header + book->cells.size() + 2 * book->lines.size());
  char* p = out->data() + header;
  char* start = out->data();
  for (const BookLine& l : book->lines) {
    const uint8_t* c = book->cells.data() + l.first;
    for (uint32_t k = 0; k < l.count; k++) *p++ = BOOK_BRAILLE_ASCII[c[k] & BOOK_SIX_DOTS];
    if (l.end == BOOK_END_LINE) {
      *p++ = '\r';
      *p++ = '\n';
    } else if (l.end == BOOK_END_PAGE) {
      *p++ = static_cast<char>(FF);
    }
  }
  out->resize(static_cast<size_t>(p - start));
  return EXCHANGE_OK;
}
