// book_reader.h - a book read from a file of any of the exchanged formats:
// the formats and their names, one reader for them all fed block by block,
// and the reading of a whole file through it in fixed blocks, so that a
// file is never held whole (zodiconv, the embosser preview, tests).
//
// State owned: the BookReader record it is handed.
// Invariants: a BookReader is started, fed, then finished once (also after
// a refusal, so that a PEF parse is let go).
// May call: every reader of exchange/ (zdi, brf, pef, text, bse),
// exchange/exchange_files, exchange/exchange_notes.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/brf_format.h"
#include "exchange/bse_format.h"
#include "exchange/exchange_notes.h"
#include "exchange/paged_text.h"
#include "exchange/pef_format.h"
#include "exchange/text_format.h"
#include "exchange/zdi_format.h"

#include <cstddef>
#include <cstdint>

// The formats.
constexpr int FORMAT_NONE = 0;
constexpr int FORMAT_ZDI = 1;
constexpr int FORMAT_BRF = 2;
constexpr int FORMAT_PEF = 3;
constexpr int FORMAT_TXT = 4;
constexpr int FORMAT_BSE = 5;

// The format of a name ("zdi", "BRF", ...) or of a file name's extension,
// without regard to case; FORMAT_NONE when it names none.
int format_of_name(const char* name);
int format_of_path(const char* path);

// How a file is read: its format, and what formats without a page format
// or cell table of their own need.
struct ReadOptions {
  int format;
  PageFormat page_format;   // BRF and text: the page format, or worked out
  bool page_gap;            // text: an empty line ends a page
  const ZdiTables* tables;  // documents: the kit's zodi.dic
};

struct BookReader {
  int format;
  ZdiReader zdi;
  BrfReader brf;
  PefReader pef;
  TextReader text;
  BseReader bse;
};

// expected_size: the file's length when known (room for its cells at once).
int book_reader_start(BookReader* r, const ReadOptions* options, Book* book, size_t expected_size,
                      ExchangeNotes* notes);
int book_reader_feed(BookReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes);
int book_reader_finish(BookReader* r, ExchangeNotes* notes);

// Reads bytes in memory (tests, fuzzers) in blocks of block bytes (0: as
// one block).
int read_book_bytes(const ReadOptions* options, const uint8_t* data, size_t size, size_t block, Book* book,
                    ExchangeNotes* notes);

// Reads the file at path into book in fixed blocks. EXCHANGE_OK,
// EXCHANGE_REFUSED (the reason begins with the path) or EXCHANGE_IO_ERROR.
int read_book_file(const char* path, const ReadOptions* options, Book* book, ExchangeNotes* notes);
