// Helpers the kit's fuzz targets share: fuzz bytes as a FILE*, the
// document checks used as properties, and the Braille ASCII cell table.
#pragma once

#include "common/dictionary_files.h"
#include "common/document_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kit_fuzz {

// A temporary file holding the bytes, rewound.
inline FILE* file_of(const uint8_t* data, size_t size) {
  FILE* f = tmpfile();
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  rewind(f);
  return f;
}

inline std::string contents_of(FILE* f) {
  std::string s;
  fflush(f);
  rewind(f);
  int c;
  while ((c = fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
  return s;
}

inline CellTable braille_ascii_table() {
  static const char ascii[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
  CellTable t = {};
  for (int k = 0; k < CELL_TABLE_ENTRIES; k++) t.entries[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(ascii[k]), {0x82, 0xA0}};
  return t;
}

// The position scan of a body byte by byte, as the position model defines
// it: the reference the block scan is checked against.
inline BodyPosition byte_scan(const uint8_t* body, size_t n, int lines_per_page) {
  BodyPosition p = {0, 0, 0};
  for (size_t i = 0; i < n; i++) {
    if (body[i] == DOC_CR) continue;
    if (body[i] == DOC_LF) {
      p.column_bytes = 0;
      if (++p.line == lines_per_page) {
        p.page++;
        p.line = 0;
      }
    } else if (body[i] == DOC_FF) {
      p.page++;
      p.line = 0;
      p.column_bytes = 0;
    } else {
      p.column_bytes++;
    }
  }
  return p;
}

// A document the editor's own checks accept; aborts otherwise.
inline void require_editor_accepts(FILE* doc) {
  HeaderCheck hc;
  BodyCheck bc;
  if (check_header(doc, 32, 18, &hc) != DOC_OK || hc.created) abort();
  if (check_body(doc, &bc) != DOC_OK) abort();
}

}  // namespace kit_fuzz
