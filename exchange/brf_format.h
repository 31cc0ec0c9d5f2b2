// brf_format.h - BRF, the ASCII braille of embossers and braille libraries:
// one byte per six-dot cell in North American Braille ASCII, CR LF line
// ends, a form feed where a page ends.
//
// Reading takes upper or lower case letters (and the lower-case forms `
// { | } ~ of @ [ \ ] ^), ends at a 0x1A, and refuses any other byte below
// 0x20 or above 0x7E with its line and column. Writing uses upper case and
// cannot hold dots 7 and 8: the caller drops them or refuses first.
//
// State owned: the BrfReader record it is handed.
// May call: exchange/paged_text, exchange/braille_book, exchange/byte_sink,
// exchange/exchange_notes.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/exchange_notes.h"
#include "exchange/paged_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The same for every byte at once: 256 entries, the pattern or a negative
// value (for readers' loops).
const int16_t* brf_pattern_table();
// Each cell as its BRF byte (upper case; dots 7 and 8 left out).
const CellGlyphs* brf_glyphs();

// Reading a file in blocks: start (expected_size: the file's length, to
// make room for its cells), the blocks in order, then finish. Each returns
// EXCHANGE_OK, or EXCHANGE_REFUSED with the reason; after a refusal the
// reader takes nothing more.
struct BrfReader {
  PagedTextReader paged;
  PageFormat given;
  bool ended;  // a 0x1A ended the body
};
void brf_reader_start(BrfReader* r, Book* book, PageFormat given, size_t expected_size);
int brf_reader_feed(BrfReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes);
int brf_reader_finish(BrfReader* r, ExchangeNotes* notes);

// The book's cells must have no dots 7 and 8 (they are left out).
void write_brf(const Book* book, ByteSink* out);
