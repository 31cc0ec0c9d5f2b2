// zodiexp's conversion: a document to a binary cell file. The document's
// first line, its line end included, must be exactly 64 bytes; the body is
// read from offset 64 in units of two bytes: a unit whose first byte is
// below 0x20 (a line or page break, or any other control byte) ends the
// line record, any other unit is one cell. The last record is written with
// its true length (0 when the body ends with a break), then the end mark.
// A body of odd length loses its last byte (half a cell).
//
// A line is gathered whole before its record is written, so a record never
// holds a wrong length: a line of more than 254 cells, or a cell whose first
// character has no CellTable entry, stops the conversion with an error.
//
// Owns no state. Calls convert/binary_cell_file, common/ and stdio.
#pragma once

#include "convert/binary_cell_file.h"

#include <cstdio>

struct ExportResult {
  long lines;         // line records written
  long stop_offset;   // document offset of the unit that stopped it (an unknown
                      // cell) or of the start of the line too long; else -1
};

// Converts in (positioned at 0) to out. CONVERT_OK, CONVERT_BAD_HEADER
// (nothing written), CONVERT_UNKNOWN_CELL, CONVERT_LINE_TOO_LONG,
// CONVERT_READ_FAILED or CONVERT_WRITE_FAILED (the output is then
// incomplete).
[[nodiscard]] int export_cells(FILE* in, FILE* out, const ExportTable* table, ExportResult* result);
