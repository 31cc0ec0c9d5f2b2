// zodiimp's conversion: a binary cell file to a document. The header goes
// first with page count 1, width 32 and 14 lines per page; every complete
// line record becomes its cells and CR LF; then the header's numbers are
// rewritten: pages = lines / 14 rounded up (1 to 9999), width = the larger
// of 32 and the longest record, at most 99 (the two-digit field; longer
// lines are kept whole).
// The conversion stops at the end of the input, at the end mark 0xFF, or at
// a record whose cells are not all there (that record is dropped).
//
// Owns no state. Calls convert/binary_cell_file, common/ and stdio.
#pragma once

#include "convert/binary_cell_file.h"

#include <cstdio>

constexpr int IMPORT_LINES_PER_PAGE = 14;
constexpr int IMPORT_MIN_WIDTH = 32;

struct ImportResult {
  long lines;       // line records written
  int longest;      // cells of the longest record
  int page_count;   // as written in the header
  int cells_per_line;
  long offset;      // input offset where the conversion stopped
};

// Converts in to out (opened for writing, positioned at 0). CONVERT_OK,
// CONVERT_UNKNOWN_CELL (a cell whose pattern has no usable entry; what was
// written is incomplete), CONVERT_READ_FAILED or CONVERT_WRITE_FAILED.
[[nodiscard]] int import_cells(FILE* in, FILE* out, const ImportTable* table, ImportResult* result);
