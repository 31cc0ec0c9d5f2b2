// zodiexp's conversion; see cell_export.h.
#include "convert/cell_export.h"

#include <cstring>

namespace {

uint8_t in_block[CONVERT_BLOCK];
uint8_t out_block[CONVERT_BLOCK];

constexpr uint8_t CELL_DOTS_7_8 = 0x11;

// Reads the first line as a reader of up to 1023 bytes would (to its LF, or
// the end of the file) and tells whether it is exactly 64 bytes long. Leaves
// in at offset 64 then.
bool header_line_is_64(FILE* in) {
  char line[DOC_HEADER_LINE_CAP];
  size_t n = 0;
  int c = 0;
  while (n < sizeof line - 1 && (c = getc(in)) != EOF) {
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n == DOC_HEADER_SIZE;
}

struct LineRecord {
  uint8_t length;
  uint8_t cells[BINARY_LINE_MAX];
};

void put_record(BlockWriter* w, LineRecord* line) {
  uint8_t* at = block_writer_room(w, 1 + static_cast<size_t>(line->length));
  if (!at) return;
  at[0] = line->length;
  memcpy(at + 1, line->cells, line->length);
  line->length = 0;
}

}  // namespace

int export_cells(FILE* in, FILE* out, const ExportTable* table, ExportResult* result) {
  result->lines = 0;
  result->stop_offset = -1;
  if (!header_line_is_64(in)) return ferror(in) ? CONVERT_READ_FAILED : CONVERT_BAD_HEADER;

  BlockReader r;
  BlockWriter w;
  block_reader_init(&r, in, in_block);
  block_writer_init(&w, out, out_block);
  static LineRecord line;
  line.length = 0;
  long offset = DOC_HEADER_SIZE;
  for (;;) {
    size_t have = block_reader_fill(&r, 2);
    if (have < 2) break;  // the end, or a last odd byte
    const uint8_t* p = r.buf + r.pos;
    const uint8_t* end = p + (have & ~static_cast<size_t>(1));
    for (; p < end; p += 2, offset += 2) {
      uint8_t c1 = p[0];
      if (c1 < 0x20) {
        put_record(&w, &line);
        result->lines++;
        continue;
      }
      int16_t base = table->byte_of_first[c1];
      if (base < 0 || line.length == BINARY_LINE_MAX) {
        result->stop_offset = offset;
        return base < 0 ? CONVERT_UNKNOWN_CELL : CONVERT_LINE_TOO_LONG;
      }
      line.cells[line.length++] = static_cast<uint8_t>(base | (p[1] & CELL_DOTS_7_8));
    }
    r.pos = static_cast<size_t>(p - r.buf);
  }
  if (r.failed) return CONVERT_READ_FAILED;
  put_record(&w, &line);
  result->lines++;
  block_writer_put(&w, &BINARY_END_MARK, 1);
  if (!block_writer_flush(&w) || fflush(out) != 0) return CONVERT_WRITE_FAILED;
  return CONVERT_OK;
}
