// zodiimp's conversion; see cell_import.h.
#include "convert/cell_import.h"

#include <algorithm>
#include <cstring>

namespace {

// One pair of blocks serves every call, so two conversions cannot run at the same time.
uint8_t in_block[CONVERT_BLOCK];
uint8_t out_block[CONVERT_BLOCK];

// Gives eight digits as long as settle_numbers has limited the values: 3 pages of width 40 become
// "00034014". A wider number would shift the fields after it.
int header_numbers(const ImportResult* r, char* out, size_t cap) {
  return snprintf(out, cap, "%04d%02d%02d", r->page_count, r->cells_per_line, IMPORT_LINES_PER_PAGE);
}

// Rounds up to whole pages: 28 lines give 41 / 14 = 2 and 29 give 42 / 14 = 3. No lines give 0,
// raised to 1.
void settle_numbers(ImportResult* r) {
  long pages = (r->lines + IMPORT_LINES_PER_PAGE - 1) / IMPORT_LINES_PER_PAGE;
  if (pages < 1) pages = 1;
  if (pages > DOC_PAGE_COUNT_MAX) pages = DOC_PAGE_COUNT_MAX;
  r->page_count = static_cast<int>(pages);
  r->cells_per_line = r->longest > IMPORT_MIN_WIDTH ? r->longest : IMPORT_MIN_WIDTH;
  if (r->cells_per_line > DOC_FIELD_MAX) r->cells_per_line = DOC_FIELD_MAX;
}

// Writes one record's cells and its line break; false when a cell has no
// usable entry (*unknown_at is then its index) or the output failed.
bool put_line(BlockWriter* w, const uint8_t* cells, int n, const ImportTable* table, int* unknown_at) {
  // Two characters per cell plus CR LF, at most 510 bytes for a record of 254 cells.
  uint8_t* at = block_writer_room(w, static_cast<size_t>(n) * 2 + 2);
  if (!at) return false;
  uint8_t unknown = 0;
  int i = 0;
  for (; i + 1 < n; i += 2) {
    memcpy(at + 2 * i, &table->code_of_pair[cells[i] | cells[i + 1] << 8], 4);
    // The flags are gathered without a branch per cell; the search for the culprit runs only when
    // a record has one.
    unknown |= table->unknown[cells[i]] | table->unknown[cells[i + 1]];
  }
  // An odd count leaves one cell over: with 5 cells the loop takes 0-3 and this takes cell 4.
  if (i < n) {
    memcpy(at + 2 * i, table->code[cells[i]], 2);
    unknown |= table->unknown[cells[i]];
  }
  at[2 * n] = DOC_CR;
  at[2 * n + 1] = DOC_LF;
  if (!unknown) return true;
  *unknown_at = static_cast<int>(std::find_if(cells, cells + n, [&](uint8_t c) { return table->unknown[c]; }) - cells);
  return false;
}

}  // namespace

int import_cells(FILE* in, FILE* out, const ImportTable* table, ImportResult* result) {
  memset(result, 0, sizeof *result);
  // With no lines counted yet this gives 1 page and the minimum width, the same numbers as the
  // provisional header, so an early return still leaves sensible values.
  settle_numbers(result);
  DocumentHeader h;
  memset(h.label, ' ', sizeof h.label);
  memcpy(h.label, "ZODI;-k=1;", 10);
  h.page_count = 1;
  h.cells_per_line = IMPORT_MIN_WIDTH;
  h.lines_per_page = IMPORT_LINES_PER_PAGE;
  char head[DOC_HEADER_SIZE];
  if (format_header(&h, head) != DOC_OK) return CONVERT_WRITE_FAILED;

  BlockReader r;
  BlockWriter w;
  block_reader_init(&r, in, in_block);
  block_writer_init(&w, out, out_block);
  block_writer_put(&w, head, sizeof head);
  for (;;) {
    if (block_reader_fill(&r, 1) == 0) break;
    uint8_t n = r.buf[r.pos];
    if (n == BINARY_END_MARK) break;
    // The length byte has to be read before the record's size is known. This second fill may move
    // the buffer, so cells is taken only after it.
    if (block_reader_fill(&r, 1 + static_cast<size_t>(n)) < 1 + static_cast<size_t>(n)) break;  // incomplete
    const uint8_t* cells = r.buf + r.pos + 1;
    int unknown_at = 0;
    if (!put_line(&w, cells, n, table, &unknown_at)) {
      // put_line fails for two reasons, and unknown_at means something only when the output is
      // sound.
      if (w.failed) return CONVERT_WRITE_FAILED;
      // offset still points at the record's length byte: for a record at 10 whose cell 3 is
      // unknown, the result is 10 + 1 + 3 = 14.
      result->offset += 1 + unknown_at;
      return CONVERT_UNKNOWN_CELL;
    }
    r.pos += 1 + static_cast<size_t>(n);
    result->offset += 1 + n;
    result->lines++;
    if (n > result->longest) result->longest = n;
  }
  // The loop also ends on a read error, which would otherwise pass for the end of the input.
  if (r.failed) return CONVERT_READ_FAILED;
  // The provisional header must have left the block before its numbers can be overwritten in
  // place.
  if (!block_writer_flush(&w) || fflush(out) != 0) return CONVERT_WRITE_FAILED;
  settle_numbers(result);
  char numbers[16];
  int len = header_numbers(result, numbers, sizeof numbers);
  if (fseek(out, DOC_PAGE_COUNT_OFFSET, SEEK_SET) != 0) return CONVERT_WRITE_FAILED;
  if (fwrite(numbers, 1, static_cast<size_t>(len), out) != static_cast<size_t>(len) || fflush(out) != 0) {
    return CONVERT_WRITE_FAILED;
  }
  return CONVERT_OK;
}
