// zdi_format.h - the suite's own document (.zdi) read into a book and
// written from one: the 64-byte header with its page format, then cells of
// two characters (the zodi.dic character of the six-dot pattern, then " ",
// "!", "0" or "1" for dots 7 and 8), CR LF line breaks and FF-space page
// breaks, up to the end or a 0x1A.
//
// Reading keeps every line end as it stands; a body that a document may
// not hold (a byte outside a cell, a character zodi.dic has no entry for,
// half a cell, a lone CR) is refused with its page and line, so that no
// cell is ever guessed. Writing gives the header the editor's page count.
//
// State owned: none; the ZdiTables and Book records it is handed.
// May call: exchange/braille_book, exchange/exchange_notes, common/.
#pragma once

#include "common/dictionary_files.h"
#include "exchange/braille_book.h"
#include "exchange/exchange_notes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Every two-byte unit of a body (first byte * 256 + second) to its cell, or
// one of these.
constexpr uint16_t ZDI_UNIT_LINE = 0x100;  // CR LF
constexpr uint16_t ZDI_UNIT_PAGE = 0x101;  // FF and a space
constexpr uint16_t ZDI_UNIT_BAD = 0x102;   // anything a body may not hold

struct ZdiTables {
  uint16_t cell_of_unit[65536];
  char code_of_cell[256][2];  // the two characters of a cell
  bool writable[256];         // zodi.dic has a character for the cell's pattern
};

// Both directions from a CellTable: a character stands for the pattern of
// the first entry that has it (the space always for the blank cell); a
// pattern is written with the character of its first entry, when that is a
// document character (0x21-0x5F) that reads back as the same pattern.
void zdi_build_tables(const CellTable* table, ZdiTables* out);

// Reads a whole document. EXCHANGE_OK, or EXCHANGE_REFUSED with the reason.
int read_zdi(const uint8_t* data, size_t size, const ZdiTables* tables, Book* book, ExchangeNotes* notes);

// The page count a document's header gives the book (the editor's rule: the
// last page counts when it holds a line break or a cell; at most 9999).
int book_page_count(const Book* book);

// Writes a document of the book: a header of 54 spaces, the page count, the
// book's page format, then the body. EXCHANGE_REFUSED when a cell has no
// character in zodi.dic or the page format does not fit a header.
int write_zdi(const Book* book, const ZdiTables* tables, std::string* out, ExchangeNotes* notes);
