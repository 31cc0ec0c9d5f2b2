// bse_format.h - the ".bse" braille file of other software, as zodiemb
// embosses it: a first line of 512 characters whose last eight are the page
// count and the format code (cells per line times 100 plus lines per page),
// then text lines of braille ASCII, CR LF line ends, and a form feed that
// ends its line and the page at once; a page also ends after its
// lines-per-page lines, as in a document, so every line end survives.
//
// State owned: none.
// May call: exchange/brf_format, exchange/zdi_format (the page count rule),
// exchange/braille_book, exchange/exchange_notes.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/exchange_notes.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int BSE_HEADER_LENGTH = 512;

int read_bse(const uint8_t* data, size_t size, Book* book, ExchangeNotes* notes);

// The book's cells must have no dots 7 and 8 (they are left out). Warns in
// notes when zodiemb does not emboss the book's format. EXCHANGE_REFUSED
// when the page format does not fit the header.
int write_bse(const Book* book, std::string* out, ExchangeNotes* notes);
