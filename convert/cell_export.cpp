// zodiexp's conversion; see cell_export.h.
#include "convert/cell_export.h"

#include <cstring>

namespace {

uint8_t in_block[CONVERT_BLOCK];
uint8_t out_block[CONVERT_BLOCK];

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

// The output block: whole records, then the record being gathered, whose
// length byte (at line_at) is filled in when its line ends.
struct RecordBlock {
  FILE* f;
  size_t len;
  size_t line_at;
  bool failed;
};

size_t cells_gathered(const RecordBlock* o) { return o->len - o->line_at - 1; }

// Writes the whole records out and moves the one being gathered (at most
// 255 bytes) to the front.
void write_whole_records(RecordBlock* o) {
  if (!o->failed && o->line_at > 0 && fwrite(out_block, 1, o->line_at, o->f) != o->line_at) o->failed = true;
  memmove(out_block, out_block + o->line_at, o->len - o->line_at);
  o->len -= o->line_at;
  o->line_at = 0;
}

}  // namespace

int export_cells(FILE* in, FILE* out, const ExportTable* table, ExportResult* result) {
  result->lines = 0;
  result->stop_offset = -1;
  if (!header_line_is_64(in)) return ferror(in) ? CONVERT_READ_FAILED : CONVERT_BAD_HEADER;

  BlockReader r;
  block_reader_init(&r, in, in_block);
  RecordBlock o = {out, 1, 0, false};
  out_block[0] = 0;
  long offset = DOC_HEADER_SIZE;
  long line_offset = DOC_HEADER_SIZE;  // where the line being gathered starts
  const int16_t* byte_of_unit = table->byte_of_unit;
  for (;;) {
    size_t have = block_reader_fill(&r, 2);
    if (have < 2) break;  // the end, or a last odd byte
    // Each unit adds at most one byte to the block: take as many as fit.
    size_t units = have / 2;
    size_t room = CONVERT_BLOCK - o.len;
    if (units > room) units = room;
    const uint8_t* p = r.buf + r.pos;
    for (size_t i = 0; i < units; i++, p += 2) {
      int16_t v = byte_of_unit[p[0] << 8 | p[1]];
      if (v >= 0) {
        out_block[o.len++] = static_cast<uint8_t>(v);
        continue;
      }
      if (v == EXPORT_UNIT_UNKNOWN) {
        result->stop_offset = offset + static_cast<long>(2 * i);
        return CONVERT_UNKNOWN_CELL;
      }
      if (cells_gathered(&o) > BINARY_LINE_MAX) break;
      out_block[o.line_at] = static_cast<uint8_t>(cells_gathered(&o));
      o.line_at = o.len;
      out_block[o.len++] = 0;
      result->lines++;
      line_offset = offset + static_cast<long>(2 * i + 2);
    }
    if (cells_gathered(&o) > BINARY_LINE_MAX) {
      result->stop_offset = line_offset;
      return CONVERT_LINE_TOO_LONG;
    }
    r.pos += 2 * units;
    offset += static_cast<long>(2 * units);
    if (CONVERT_BLOCK - o.len < 2 * (BINARY_LINE_MAX + 1)) write_whole_records(&o);
  }
  if (r.failed) return CONVERT_READ_FAILED;
  if (cells_gathered(&o) > BINARY_LINE_MAX) {
    result->stop_offset = line_offset;
    return CONVERT_LINE_TOO_LONG;
  }
  out_block[o.line_at] = static_cast<uint8_t>(cells_gathered(&o));
  result->lines++;
  out_block[o.len++] = BINARY_END_MARK;
  o.line_at = o.len;
  write_whole_records(&o);
  if (o.failed || fflush(out) != 0) return CONVERT_WRITE_FAILED;
  return CONVERT_OK;
}
