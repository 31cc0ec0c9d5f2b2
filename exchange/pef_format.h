// pef_format.h - PEF 1.0, the Portable Embosser Format: XML in the PEF
// namespace, with its metadata (title, identifier, format, date), volumes of
// sections of pages of rows, each row its cells as Unicode braille (eight
// dots kept), and the page format in the volume's cols and rows.
//
// Writing: each line a row, each page a page; cols and rows from the book's
// page format (raised to the longest line and page, so that no row is
// longer than a reader expects); one volume, or one every volume_pages
// pages. A PEF page cannot tell the end of the book from a page break, so
// the book's last line is written as a row when it has cells or its page
// has other rows, and as a page of one empty row after a page break.
//
// Reading, with libxml2's push parser, as UTF-8 (what PEF is written in)
// whatever encoding a document declares: pages, rows and volumes become
// pages, lines and a page break between volumes; a page of the book's rows
// length ends by counting; the last row of the last page is the book's last
// line (an empty one ends the book after the row before it), except on a
// full page.
// Elements the reader does not know are skipped with all they hold;
// malformed XML, another root, or a character in a row that is no braille
// cell is refused with its line.
//
// State owned: the parse of a PefReader, from start to finish.
// May call: exchange/xml_library (libxml2), exchange/braille_book, exchange/byte_sink,
// exchange/cell_glyphs, exchange/exchange_notes.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/byte_sink.h"
#include "exchange/exchange_notes.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr char PEF_NAMESPACE[] = "http://www.daisy.org/ns/2008/pef";

struct PefOptions {
  std::string title;       // UTF-8
  std::string identifier;  // empty: one made from the book's cells
  std::string date;        // YYYY-MM-DD
  bool duplex;
  long volume_pages;       // 0: one volume
};

// Reading a file in blocks, as for BRF (brf_format.h), into libxml2's push
// parser.
struct PefParse;
struct PefReader {
  PefParse* parse;  // the parse under way (owned; freed by finish)
};
int pef_reader_start(PefReader* r, Book* book, size_t expected_size, ExchangeNotes* notes);
int pef_reader_feed(PefReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes);
// Ends the parse and frees it; also after a refusal.
int pef_reader_finish(PefReader* r, ExchangeNotes* notes);

// EXCHANGE_REFUSED when the title is not UTF-8 text of characters XML can
// hold (a PEF with such a title would not be well-formed). Writing needs no
// libxml2.
int write_pef(const Book* book, const PefOptions* options, ByteSink* out, ExchangeNotes* notes);

// Today's date as YYYY-MM-DD (UTC), or that of SOURCE_DATE_EPOCH when it
// is set, so that a build can make the same file twice.
std::string pef_date_today();
