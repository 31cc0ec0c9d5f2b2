// brf_format.h - BRF, the ASCII braille of embossers and braille libraries:
// one byte per six-dot cell in North American Braille ASCII, CR LF line
// ends, a form feed where a page ends.
//
// Reading takes upper or lower case letters (and the lower-case forms `
// { | } ~ of @ [ \ ] ^), ends at a 0x1A, and refuses any other byte below
// 0x20 or above 0x7E with its line and column. Writing uses upper case and
// cannot hold dots 7 and 8: the caller drops them or refuses first.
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

// The six-dot pattern of a BRF byte (either case), or -1.
int brf_pattern_of(uint8_t byte);

int read_brf(const uint8_t* data, size_t size, PageFormat given, Book* book, ExchangeNotes* notes);

// The book's cells must have no dots 7 and 8 (they are left out).
void write_brf(const Book* book, std::string* out);
