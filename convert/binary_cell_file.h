// The binary cell file: line records of a length byte n (0-254) and n cell
// bytes, then the end mark 0xFF. A cell byte holds dots 1, 2, 3 and 7 in its
// low four bits (bits 3, 2, 1, 0) and dots 4, 5, 6 and 8 in its high four
// (bits 7, 6, 5, 4). This module maps cell bytes to CellCodes and back
// through tables built once from a CellTable, and holds the buffered block
// reader and writer both converters use.
//
// Owns no global state. Invariants of the tables: every CellCode an
// ImportTable gives has a first character the document format allows
// (0x20-0x5F), and one that reads back to the same pattern; an ExportTable
// gives a cell byte for exactly the characters that stand for a pattern.
// Calls common/ and stdio only.
#pragma once

#include "common/dictionary_files.h"
#include "common/document_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int BINARY_LINE_MAX = 254;   // cells in one line record
constexpr uint8_t BINARY_END_MARK = 0xFF;

// Result codes of both converters.
constexpr int CONVERT_OK = 0;
constexpr int CONVERT_BAD_HEADER = 1;     // the document's first line is not 64 bytes
constexpr int CONVERT_UNKNOWN_CELL = 2;   // a cell the CellTable has no entry for
constexpr int CONVERT_LINE_TOO_LONG = 3;  // a document line of more than 254 cells
constexpr int CONVERT_READ_FAILED = -1;
constexpr int CONVERT_WRITE_FAILED = -2;
const char* convert_result_name(int code);

// Six-dot pattern (bit k = dot k+1) of a cell byte, and the cell byte of a
// pattern (dots 7 and 8 not included).
uint8_t pattern_of_cell_byte(uint8_t cell);
uint8_t cell_byte_of_pattern(uint8_t pattern);

// Cell byte to CellCode. known[b] is 0 when the pattern of b has no usable
// CellTable entry (none, a character outside 0x21-0x5F, or one that an
// earlier pattern already uses, so that it would read back as another cell).
struct ImportTable {
  char code[256][2];
  uint8_t known[256];
  uint8_t unknown[256];  // 1 - known, for a branch-free check of a record
  // Two cell bytes (first + 256 * second) to their four document bytes, in
  // memory order; the converter's inner loop takes cells two at a time.
  uint32_t code_of_pair[65536];
};
void build_import_table(const CellTable* table, ImportTable* out);

// CellCode first character to the pattern bits of its cell byte, or -1;
// and every two-byte unit of a body (first byte * 256 + second) to its cell
// byte, or EXPORT_UNIT_BREAK (first byte below 0x20: the line ends), or
// EXPORT_UNIT_UNKNOWN (no CellTable entry).
constexpr int16_t EXPORT_UNIT_UNKNOWN = -1;
constexpr int16_t EXPORT_UNIT_BREAK = -2;
struct ExportTable {
  int16_t byte_of_first[256];
  int16_t byte_of_unit[65536];
};
void build_export_table(const CellTable* table, ExportTable* out);

// Buffered reading in large blocks.
constexpr size_t CONVERT_BLOCK = 1 << 20;
struct BlockReader {
  FILE* f;
  uint8_t* buf;  // CONVERT_BLOCK bytes
  size_t pos;
  size_t len;
  bool failed;
};
void block_reader_init(BlockReader* r, FILE* f, uint8_t* buf);
// Makes at least want bytes (at most CONVERT_BLOCK) available at r->buf +
// r->pos, unless the file ends first; returns how many are available.
size_t block_reader_refill(BlockReader* r, size_t want);
inline size_t block_reader_fill(BlockReader* r, size_t want) {
  size_t have = r->len - r->pos;
  return have >= want ? have : block_reader_refill(r, want);
}

struct BlockWriter {
  FILE* f;
  uint8_t* buf;  // CONVERT_BLOCK bytes
  size_t len;
  bool failed;
};
void block_writer_init(BlockWriter* w, FILE* f, uint8_t* buf);
// Room for n more bytes (n <= CONVERT_BLOCK), flushing when needed; returns
// where to put them, or nullptr after a write failure.
uint8_t* block_writer_flush_for(BlockWriter* w, size_t n);
inline uint8_t* block_writer_room(BlockWriter* w, size_t n) {
  if (CONVERT_BLOCK - w->len < n || w->failed) return block_writer_flush_for(w, n);
  uint8_t* at = w->buf + w->len;
  w->len += n;
  return at;
}
void block_writer_put(BlockWriter* w, const void* bytes, size_t n);
[[nodiscard]] bool block_writer_flush(BlockWriter* w);
