// cell_glyphs.h - how a format writes a cell: a table of the bytes of each
// of the 256 cells (one to four bytes, the same number for every cell), and
// the writing of a run of cells through it into a sink, in pieces that fit
// the sink's block, however long the run.
//
// State owned: none; the tables belong to the formats.
// May call: exchange/byte_sink.
#pragma once

#include "exchange/byte_sink.h"

#include <cstddef>
#include <cstdint>

struct CellGlyphs {
  char bytes[256][4];
  int length;  // 1 to 4
};

void put_glyphs(ByteSink* out, const uint8_t* cells, size_t count, const CellGlyphs* glyphs);

// Each cell as its Unicode braille character, U+2800 plus its dots, in
// UTF-8 (Unicode braille text and PEF rows).
const CellGlyphs* unicode_braille_glyphs();
