// cell_glyphs.cpp - cells through a glyph table; see cell_glyphs.h.
#include "exchange/cell_glyphs.h"

#include <cstring>

void put_glyphs(ByteSink* out, const uint8_t* cells, size_t count, const CellGlyphs* glyphs) {
  size_t g = static_cast<size_t>(glyphs->length);
  const size_t most = SINK_BLOCK / 4 - 1;
  while (count > 0) {
    size_t n = count < most ? count : most;
    char* p = sink_room(out, n * g + 4);  // a glyph is copied as four bytes
    if (g == 1) {
      for (size_t k = 0; k < n; k++) *p++ = glyphs->bytes[cells[k]][0];
    } else {
      for (size_t k = 0; k < n; k++, p += g) std::memcpy(p, glyphs->bytes[cells[k]], 4);
    }
    sink_advance(out, p);
    cells += n;
    count -= n;
  }
}

const CellGlyphs* unicode_braille_glyphs() {
  static CellGlyphs g;
  static bool built = false;
  if (built) return &g;
  // U+2800 to U+28FF in UTF-8: E2, A0 + the cell's top two bits, 80 + the other six.
  g.length = 3;
  for (int c = 0; c < 256; c++) {
    g.bytes[c][0] = static_cast<char>(0xe2);
    g.bytes[c][1] = static_cast<char>(0xa0 + (c >> 6));
    g.bytes[c][2] = static_cast<char>(0x80 + (c & 0x3f));
    g.bytes[c][3] = 0;
  }
  built = true;
  return &g;
}
