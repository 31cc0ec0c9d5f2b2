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
// State owned: none; the ZdiTables, ZdiReader and Book records it is handed.
// May call: exchange/braille_book, exchange/byte_sink, exchange/cell_glyphs,
// exchange/exchange_notes, common/.
#pragma once

#include "common/dictionary_files.h"
#include "common/document_file.h"
#include "exchange/braille_book.h"
#include "exchange/byte_sink.h"
#include "exchange/cell_glyphs.h"
#include "exchange/exchange_notes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A body's bytes as halves of a cell: each first character to its six dots,
// each second character to its dots 7 and 8; anything else, and the CR and
// FF that begin a line and a page break, has ZDI_NOT_A_CELL set.
constexpr uint16_t ZDI_NOT_A_CELL = 0x100;
constexpr uint16_t ZDI_LINE_BREAK = 0x200;  // CR, before its LF
constexpr uint16_t ZDI_PAGE_BREAK = 0x400;  // FF, before its space

struct ZdiTables {
  uint16_t first_half[256];
  uint16_t second_half[256];
  CellGlyphs glyphs;          // the two characters of each cell
  bool writable[256];         // zodi.dic has a character for the cell's pattern
  bool every_cell_writable;   // as the kit's zodi.dic has: no book needs the check
};

// Both directions from a CellTable: a character stands for the pattern of
// the first entry that has it (the space always for the blank cell); a
// pattern is written with the character of its first entry, when that is a
// document character (0x21-0x5F) that reads back as the same pattern.
void zdi_build_tables(const CellTable* table, ZdiTables* out);

// Reading a file in blocks, as for BRF (brf_format.h): the header first,
// then the body two characters at a time, a cell cut by a block's end
// waiting in the record for its second character.
struct ZdiReader {
  const ZdiTables* tables;
  Book* book;
  uint8_t header[DOC_HEADER_SIZE];
  size_t header_count;
  int carried;  // the first character of a cut cell, or -1
  bool ended;   // the end mark was met, or a unit was refused
};
void zdi_reader_start(ZdiReader* r, const ZdiTables* tables, Book* book, size_t expected_size);
int zdi_reader_feed(ZdiReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes);
int zdi_reader_finish(ZdiReader* r, ExchangeNotes* notes);

// The page count a document's header gives the book (the editor's rule: the
// last page counts when it holds a line break or a cell; at most 9999).
int book_page_count(const Book* book);

// Writes a document of the book: a header of 54 spaces, the page count, the
// book's page format, then the body. EXCHANGE_REFUSED when a cell has no
// character in zodi.dic or the page format does not fit a header.
int write_zdi(const Book* book, const ZdiTables* tables, ByteSink* out, ExchangeNotes* notes);
