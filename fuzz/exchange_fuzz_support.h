// What the fuzz targets of zodiconv's readers check: that a reader gives
// the same book, or the same refusal, when the bytes come in small blocks
// (of a size the bytes choose) as when they come whole; and of every book a
// reader accepts, the book's own invariants, and that a document written
// from it reads back as the same cells and line ends.
#pragma once

#include "exchange/book_reader.h"
#include "exchange/braille_book.h"
#include "exchange/byte_sink.h"
#include "exchange/zdi_format.h"
#include "fuzz/kit_fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace exchange_fuzz {

inline const ZdiTables* tables() {
  static ZdiTables t;
  static bool built = false;
  if (!built) {
    CellTable table = kit_fuzz::braille_ascii_table();
    zdi_build_tables(&table, &t);
    built = true;
  }
  return &t;
}

// The reader of format on data in blocks of block bytes (all at once: 0).
inline int read_in_blocks(int format, bool gap, const uint8_t* data, size_t size, size_t block, Book* book,
                          ExchangeNotes* notes) {
  ReadOptions options{format, PAGE_FORMAT_FROM_BOOK, gap, tables()};
  return read_book_bytes(&options, data, size, block, book, notes);
}

inline void require_whole(const Book& b) {
  if (b.lines.empty() || b.lines.back().end != BOOK_END_NONE) abort();
  size_t next = 0;
  for (size_t i = 0; i < b.lines.size(); i++) {
    if (b.lines[i].first != next) abort();
    if (b.lines[i].end == BOOK_END_NONE && i + 1 != b.lines.size()) abort();
    next += b.lines[i].count;
  }
  if (next != b.cells.size()) abort();
  if (b.cells_per_line < 0 || b.cells_per_line > BOOK_SIZE_MAX || b.lines_per_page < 0 ||
      b.lines_per_page > BOOK_SIZE_MAX) {
    abort();
  }
}

// A document of the book reads back as the same book.
inline void require_document_round_trip(const Book& b) {
  ExchangeNotes notes;
  int written = EXCHANGE_REFUSED;
  std::string doc = sink_string([&](ByteSink* out) { written = write_zdi(&b, tables(), out, &notes); });
  if (written != EXCHANGE_OK) abort();
  Book back;
  if (read_in_blocks(FORMAT_ZDI, false, reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), 0, &back, &notes) !=
      EXCHANGE_OK) {
    abort();
  }
  if (back.cells != b.cells || back.lines.size() != b.lines.size()) abort();
  for (size_t i = 0; i < b.lines.size(); i++) {
    if (back.lines[i].count != b.lines[i].count || back.lines[i].end != b.lines[i].end) abort();
  }
}

// Checks a reader's result on fuzz bytes.
inline void check(int rc, const Book& b) {
  if (rc == EXCHANGE_OK) {
    require_whole(b);
    require_document_round_trip(b);
  } else if (rc != EXCHANGE_REFUSED) {
    abort();  // bytes in memory cannot fail to be read
  }
}

// Reads data whole into book, checks it (above), and checks that blocks
// give the same. The reader's result.
inline int read_checked(int format, bool gap, const uint8_t* data, size_t size, Book* book) {
  ExchangeNotes notes;
  int rc = read_in_blocks(format, gap, data, size, 0, book, &notes);
  check(rc, *book);
  Book parts;
  ExchangeNotes parts_notes;
  size_t block = size > 0 ? 1 + data[size - 1] % 13 : 1;
  if (read_in_blocks(format, gap, data, size, block, &parts, &parts_notes) != rc) abort();
  // libxml2 words some errors by where its input was cut ("Comment not
  // terminated" for "Double hyphen within comment"): a PEF's reason may vary.
  if (format != FORMAT_PEF && parts_notes.error != notes.error) abort();
  if (rc == EXCHANGE_OK) {
    if (parts.cells != book->cells || parts.lines.size() != book->lines.size()) abort();
    if (parts.cells_per_line != book->cells_per_line || parts.lines_per_page != book->lines_per_page) abort();
    for (size_t i = 0; i < parts.lines.size(); i++) {
      if (parts.lines[i].count != book->lines[i].count || parts.lines[i].end != book->lines[i].end) abort();
    }
  }
  return rc;
}

}  // namespace exchange_fuzz
