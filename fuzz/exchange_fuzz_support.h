// What the fuzz targets of zodiconv's readers check of every book a reader
// accepts: the book's own invariants, and that a document written from it
// reads back as the same cells and line ends.
#pragma once

#include "exchange/braille_book.h"
#include "exchange/zdi_format.h"
#include "fuzz/kit_fuzz_support.h"

#include <cstdlib>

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
  std::string doc;
  ExchangeNotes notes;
  if (write_zdi(&b, tables(), &doc, &notes) != EXCHANGE_OK) abort();
  Book back;
  if (read_zdi(reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), tables(), &back, &notes) != EXCHANGE_OK) abort();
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

}  // namespace exchange_fuzz
