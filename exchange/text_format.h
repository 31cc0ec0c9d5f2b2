// text_format.h - Unicode braille text: what screen readers, chat and the
// web show. UTF-8, one line a line (LF), each cell the character U+2800
// plus its dots (dot k sets bit k-1, dots 7 and 8 kept), U+2800 for a blank
// cell, and a form feed where a page ends; or, with page_gap, an empty line
// where a page ends, for readers that do not show form feeds (an empty
// line of the book then reads as a page end too).
//
// Reading takes CR LF as well, a byte order mark at the start, and a space
// as a blank cell; any other character is refused with its line and column.
//
// State owned: the TextReader record it is handed.
// May call: exchange/paged_text, exchange/braille_book, exchange/byte_sink,
// exchange/exchange_notes.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/exchange_notes.h"
#include "exchange/paged_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reading a file in blocks, as for BRF (brf_format.h): a character cut by
// a block's end waits in the record for the rest.
struct TextReader {
  PagedTextReader paged;
  PageFormat given;
  bool page_gap;
  bool at_start;       // nothing read yet: a byte order mark may come
  bool failed;
  uint8_t pending[4];  // the start of a character the last block cut
  size_t pending_count;
};
void text_reader_start(TextReader* r, Book* book, bool page_gap, PageFormat given, size_t expected_size);
int text_reader_feed(TextReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes);
int text_reader_finish(TextReader* r, ExchangeNotes* notes);

// Warns in notes when page_gap is set and the book has empty lines.
void write_braille_text(const Book* book, bool page_gap, ByteSink* out, ExchangeNotes* notes);
