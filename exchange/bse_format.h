// bse_format.h - the ".bse" braille file of other software, as zodiemb
// embosses it: a first line of 512 characters whose last eight are the page
// count and the format code (cells per line times 100 plus lines per page),
// then text lines of braille ASCII, CR LF line ends, and a form feed that
// ends its line and the page at once; a page also ends after its
// lines-per-page lines, as in a document, so every line end survives.
//
// State owned: the BseReader record it is handed.
// May call: exchange/brf_format, exchange/zdi_format (the page count rule),
// exchange/braille_book, exchange/byte_sink, exchange/exchange_notes.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/byte_sink.h"
#include "exchange/exchange_notes.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int BSE_HEADER_LENGTH = 512;

// Reading a file in blocks, as for BRF (brf_format.h): the header line and
// its line end are gathered first, then the body is read as it comes.
struct BseReader {
  BookBuilder builder;
  uint8_t header[BSE_HEADER_LENGTH + 2];
  size_t header_count;  // bytes gathered; the body begins once all are in
  bool in_body;
  bool after_cr;  // the last byte was a CR: an LF now completes its line end
  bool ended;     // a 0x1A ended the body, or a byte was refused
  long line;      // file line of the byte being read, from 1
};
void bse_reader_start(BseReader* r, Book* book, size_t expected_size);
int bse_reader_feed(BseReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes);
int bse_reader_finish(BseReader* r, ExchangeNotes* notes);

// The book's cells must have no dots 7 and 8 (they are left out). Warns in
// notes when zodiemb does not emboss the book's format. EXCHANGE_REFUSED
// when the page format does not fit the header.
int write_bse(const Book* book, ByteSink* out, ExchangeNotes* notes);
