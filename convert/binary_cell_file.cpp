// Cell byte tables and block buffers; see binary_cell_file.h.
#include "convert/binary_cell_file.h"

#include <cstring>

namespace {

// Pattern bit k (dot k+1) and the cell byte bit that carries it.
constexpr uint8_t CELL_BIT_OF_DOT[6] = {0x08, 0x04, 0x02, 0x80, 0x40, 0x20};
// Dots 7 and 8 have no place in a six-dot pattern, so these two bits travel in the second
// character of a CellCode instead.
constexpr uint8_t CELL_DOTS_7_8 = 0x11;

// The lower limit itself is refused: the space there already stands for the empty pattern.
bool usable_character(uint8_t c) { return c > DOC_CELL_MIN && c <= DOC_CELL_MAX; }

}  // namespace

const char* convert_result_name(int code) {
  switch (code) {
    case CONVERT_OK: return "CONVERT_OK";
    case CONVERT_BAD_HEADER: return "CONVERT_BAD_HEADER";
    case CONVERT_UNKNOWN_CELL: return "CONVERT_UNKNOWN_CELL";
    case CONVERT_LINE_TOO_LONG: return "CONVERT_LINE_TOO_LONG";
    case CONVERT_READ_FAILED: return "CONVERT_READ_FAILED";
    case CONVERT_WRITE_FAILED: return "CONVERT_WRITE_FAILED";
    default: return "CONVERT_unknown";
  }
}

// Bits 0x01 and 0x10 are ignored, so cells that differ only in dots 7 and 8 share a pattern. For
// example 0x0C and 0x1D both give 3, and 0x11 gives 0.
uint8_t pattern_of_cell_byte(uint8_t cell) {
  uint8_t pattern = 0;
  for (int k = 0; k < 6; k++) {
    if (cell & CELL_BIT_OF_DOT[k]) pattern |= static_cast<uint8_t>(1 << k);
  }
  return pattern;
}

uint8_t cell_byte_of_pattern(uint8_t pattern) {
  uint8_t cell = 0;
  for (int k = 0; k < 6; k++) {
    if (pattern & (1 << k)) cell |= CELL_BIT_OF_DOT[k];
  }
  return cell;
}

void build_import_table(const CellTable* table, ImportTable* out) {
  // The character of each pattern is that of the first entry of the
  // pattern; it is usable when the document format allows it and it reads
  // back (first entry with that character) as the same pattern.
  CellIndex index;
  build_cell_index(table, &index);
  int usable_char[64];
  for (int p = 0; p < 64; p++) usable_char[p] = -1;
  bool seen[64] = {};
  for (int k = 0; k < CELL_TABLE_ENTRIES; k++) {
    const CellEntry* e = &table->entries[k];
    // Pattern 0 is skipped because it becomes a space whatever the table says; a pattern of 64 or
    // more would index past both arrays.
    if (e->pattern == 0 || e->pattern >= 64 || seen[e->pattern]) continue;
    // Marked before the character is tested, so a later entry cannot stand in for a first one that
    // is unusable.
    seen[e->pattern] = true;
    if (usable_character(e->character) && index.pattern_of[e->character] == e->pattern) {
      usable_char[e->pattern] = e->character;
    }
  }
  for (int b = 0; b < 256; b++) {
    uint8_t pattern = pattern_of_cell_byte(static_cast<uint8_t>(b));
    int c = pattern == 0 ? ' ' : usable_char[pattern];
    out->code[b][0] = c < 0 ? ' ' : static_cast<char>(c);
    // The result is 0x20, 0x21, 0x30 or 0x31, and masking it with CELL_DOTS_7_8 gives the two dots
    // back. Byte 0x19 has pattern 1 and second character 0x31.
    out->code[b][1] = static_cast<char>(0x20 + (b & CELL_DOTS_7_8));
    out->known[b] = c < 0 ? 0 : 1;
    out->unknown[b] = c < 0 ? 1 : 0;
  }
  // The first cell is the low byte of the index, as in put_line. Going through memcpy keeps the
  // four characters in document order on either byte order.
  for (int pair = 0; pair < 65536; pair++) {
    char bytes[4];
    memcpy(bytes, out->code[pair & 0xFF], 2);
    memcpy(bytes + 2, out->code[pair >> 8], 2);
    memcpy(&out->code_of_pair[pair], bytes, 4);
  }
}

void build_export_table(const CellTable* table, ExportTable* out) {
  CellIndex index;
  build_cell_index(table, &index);
  for (int c = 0; c < 256; c++) {
    int pattern = index.pattern_of[c];
    out->byte_of_first[c] = pattern == CELL_INDEX_NONE ? -1 : cell_byte_of_pattern(static_cast<uint8_t>(pattern));
  }
  for (int unit = 0; unit < 65536; unit++) {
    int c1 = unit >> 8, c2 = unit & 0xFF;
    // A space is the empty pattern even without a table entry, which mirrors what
    // build_import_table writes for pattern 0.
    int16_t base = c1 == ' ' ? 0 : out->byte_of_first[c1];
    // Tested before the unknown case, so a control byte ends the line whether or not the table has
    // an entry for it.
    if (c1 < 0x20) {
      out->byte_of_unit[unit] = EXPORT_UNIT_BREAK;
    } else if (base < 0) {
      out->byte_of_unit[unit] = EXPORT_UNIT_UNKNOWN;
    } else {
      out->byte_of_unit[unit] = static_cast<int16_t>(base | (c2 & CELL_DOTS_7_8));
    }
  }
}

void block_reader_init(BlockReader* r, FILE* f, uint8_t* buf) {
  r->f = f;
  r->buf = buf;
  r->pos = 0;
  r->len = 0;
  r->failed = false;
}

// Moves the unread bytes to the front, then reads as much as the block can take, not just want.
// Pointers into buf taken before the call no longer point at the same data.
size_t block_reader_refill(BlockReader* r, size_t want) {
  size_t have = r->len - r->pos;
  memmove(r->buf, r->buf + r->pos, have);
  r->pos = 0;
  r->len = have;
  while (r->len < want) {
    size_t n = fread(r->buf + r->len, 1, CONVERT_BLOCK - r->len, r->f);
    // The end of the file and an error both give a short count; only failed tells them apart, so
    // callers must test it after their loop.
    if (n == 0) {
      if (ferror(r->f)) r->failed = true;
      break;
    }
    r->len += n;
  }
  return r->len;
}

void block_writer_init(BlockWriter* w, FILE* f, uint8_t* buf) {
  w->f = f;
  w->buf = buf;
  w->len = 0;
  w->failed = false;
}

bool block_writer_flush(BlockWriter* w) {
  // After a failure nothing more is written and the buffered bytes are dropped; failed stays set
  // until the next init.
  if (!w->failed && w->len > 0 && fwrite(w->buf, 1, w->len, w->f) != w->len) w->failed = true;
  w->len = 0;
  return !w->failed;
}

uint8_t* block_writer_flush_for(BlockWriter* w, size_t n) {
  if (!block_writer_flush(w)) return nullptr;
  if (w->failed) return nullptr;
  uint8_t* at = w->buf + w->len;
  w->len += n;
  return at;
}

// A failure is not returned here: the bytes are dropped and the caller learns of it from failed or
// the next flush.
void block_writer_put(BlockWriter* w, const void* bytes, size_t n) {
  uint8_t* at = block_writer_room(w, n);
  if (at) memcpy(at, bytes, n);
}
