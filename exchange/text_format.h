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
// State owned: none.
// May call: exchange/paged_text, exchange/braille_book, exchange/exchange_notes.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/exchange_notes.h"
#include "exchange/paged_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

int read_braille_text(const uint8_t* data, size_t size, bool page_gap, PageFormat given, Book* book,
                      ExchangeNotes* notes);

// Warns in notes when page_gap is set and the book has empty lines.
void write_braille_text(const Book* book, bool page_gap, std::string* out, ExchangeNotes* notes);
