// The document file: a 64-byte header line, then a body of two-byte units
// (cells, CR LF line breaks, FF-space page breaks), optionally ended by 0x1A.
// This module holds the layout, the cell encodings (CellCode, DotByte) and
// the pure forms of the editor's format guards, which work on an open
// FILE* and return what the editor needs to show its messages:
//   check_header       - accepts a header (or writes one into an empty file)
//   check_body         - finds the first byte a body may not hold
//   update_page_count  - rewrites page_count from a scan of the body
//   cell_from_dots     - a DotByte to its CellCode and display form
//   cell_to_dots       - a cell to the byte a braille device shows it by
// and the position scan of a body (page, line and column of an offset) that
// the editor's position model uses too, built on large reads and memchr.
//
// Owns no state. Invariants: a header written here is always exactly 64
// bytes; page counts written are 0001-9999.
// Calls stdio and dictionary_files only.
#pragma once

#include "common/dictionary_files.h"
#include "common/result_codes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int DOC_HEADER_SIZE = 64;       // the body starts here
constexpr int DOC_HEADER_TEXT = 62;       // header characters before CR LF
constexpr int DOC_LABEL_SIZE = 54;
constexpr int DOC_PAGE_COUNT_OFFSET = 54;
constexpr int DOC_CELLS_PER_LINE_OFFSET = 58;
constexpr int DOC_LINES_PER_PAGE_OFFSET = 60;
constexpr int DOC_PAGE_COUNT_MAX = 9999;
constexpr int DOC_FIELD_MAX = 99;         // two-digit fields
constexpr int DOC_HEADER_LINE_CAP = 1024; // the header line is read into this
constexpr unsigned char DOC_END_MARK = 0x1A;
constexpr unsigned char DOC_CR = 0x0D;
constexpr unsigned char DOC_LF = 0x0A;
constexpr unsigned char DOC_FF = 0x0C;
constexpr unsigned char DOC_CELL_MIN = 0x20;  // cell characters are 0x20-0x5F
constexpr unsigned char DOC_CELL_MAX = 0x5F;

// Result codes: DOC_* in the one list (common/result_codes.h).

// One cell as two characters: the CellTable character of its six-dot
// pattern, then " ", "!", "0" or "1" for dots 7 and 8. first == 0: no cell.
struct CellCode {
  char first;
  char second;
};

// One cell as 8 bits: bit 0 dot 7, bits 1-3 dots 1-3, bit 4 dot 8, bits 5-7 dots 4-6.
using DotByte = uint8_t;
constexpr DotByte DOT7_BIT = 0x01;
constexpr DotByte DOT8_BIT = 0x10;

// The header's fields.
struct DocumentHeader {
  char label[DOC_LABEL_SIZE];
  int page_count;
  int cells_per_line;
  int lines_per_page;
};

// Formats a header into 64 bytes. DOC_BAD_SETTINGS (nothing written) unless
// page_count is 0-9999 and both other fields 0-99.
[[nodiscard]] int format_header(const DocumentHeader* h, char out[DOC_HEADER_SIZE]);

// --- check_header ---------------------------------------------------------
struct HeaderCheck {
  int created;         // 1: the file was empty and a new header was written
  int cells_per_line;  // from the header (or the settings given, when created)
  int lines_per_page;
  int line_length;     // characters of the first line before CR/LF (or NUL)
};
// Rewinds f. An empty file gets 54 spaces and "0001%02d%02d\r\n" from the
// given settings (DOC_BAD_SETTINGS if either is outside 0-99). Otherwise the
// first line (at most 1023 characters, cut at CR and LF) is accepted when it
// is 62 characters long with digits at 58-61: DOC_OK with the widths read;
// else DOC_REFUSED. The file position is left after what was read or written.
[[nodiscard]] int check_header(FILE* f, int cells_per_line, int lines_per_page, HeaderCheck* out);

// --- check_body -----------------------------------------------------------
struct BodyCheck {
  long refused_offset;  // offset of the refused byte, -1 when none
  int refused_byte;     // its value 0-255, -1 when none
  long end_offset;      // where the check stopped: the 0x1A, the refused byte, or the file's end
};
// The bytes a body may hold: 0x20-0x5F, CR, LF, FF (0x1A ends the body).
bool body_byte_allowed(unsigned char c);
// Checks the bytes from offset 64 to the end (or the first 0x1A): DOC_OK or
// DOC_REFUSED with the first refused byte. Seeks to the end of f after.
[[nodiscard]] int check_body(FILE* f, BodyCheck* out);
// The same over bytes in memory (a body without its header).
[[nodiscard]] int check_body_bytes(const unsigned char* body, size_t n, BodyCheck* out);

// --- the position scan of a body --------------------------------------------
// Page and line count from 0; column_bytes counts the bytes of the line
// before the target, CR excluded (cursor column = column_bytes / 2). A line
// ends at LF (the lines_per_page-th LF of a page also ends the page, when
// lines_per_page > 0) and at FF (ends the page at once; the byte after the
// FF is counted into the new line, which halving absorbs).
struct BodyPosition {
  long page;
  long line;
  long column_bytes;
};
void body_position_reset(BodyPosition* pos);
// Continues a scan over n more body bytes.
void scan_body_bytes(const unsigned char* p, size_t n, int lines_per_page, BodyPosition* pos);
// Scans f from offset 64 to target (target < 64, -1 or beyond the end: to
// the end). Leaves the file position at the offset reached, stored in
// *reached. DOC_OK or DOC_IO_ERROR.
[[nodiscard]] int locate_body_offset(FILE* f, long target, int lines_per_page, BodyPosition* pos, long* reached);

// --- walk_to_page -------------------------------------------------------------
// Where a walk through the body stopped: the offset of the first byte of the
// page sought (after the LF that completed the page before it, or after both
// bytes of the page break that ended it), or the end of the file.
struct PageWalk {
  long offset;
  long page;    // pages passed, from 0
  long line;    // lines passed in the page: 0 unless the end came first
  int ended;    // 1 when the end came before the page
};
// Reads f from offset from (page 0, line 0) until page target begins, with
// the page rules: an LF counts a line and ends the page at the
// lines_per_page-th one, an FF ends the page and takes the next byte with
// it; other bytes count nothing. Leaves f at out->offset. A target of 0 or
// less stops at from. DOC_OK or DOC_IO_ERROR.
[[nodiscard]] int walk_to_page(FILE* f, long from, long target, int lines_per_page, PageWalk* out);

// --- update_page_count ------------------------------------------------------
// The page count of a body whose end lies at pos: page + 1 when the page is
// 0, or the last page holds a line break (line above 0) or a cell (column
// of at least one cell), else the page; at most 9999.
int page_count_at_end(const BodyPosition* end);
struct PageCountUpdate {
  int page_count;          // the count written at offset 54
  long offset;             // the file position noted before, restored after
  BodyPosition position;   // page, line and column of that offset
};
// Flushes f, notes its position, counts the pages of the body, writes the
// count as "%04d" at offset 54, then scans again to the noted position and
// leaves the file there. DOC_OK or DOC_IO_ERROR.
[[nodiscard]] int update_page_count(FILE* f, int lines_per_page, PageCountUpdate* out);

// --- cells and dots ---------------------------------------------------------
// Six-dot pattern (bit k = dot k+1) of a DotByte, and the way back.
uint8_t pattern_of_dots(DotByte dots);
DotByte dots_of_pattern(uint8_t pattern);
// The second CellCode character for the dots 7 and 8 of a DotByte.
char second_char_of_dots(DotByte dots);

// A DotByte to its CellCode and two-byte display form: returns 1 when a cell
// results, 0 when none (code->first is then 0). A pattern of 0 with dot 7 or
// 8 is a space with the full-width space as its form. Other patterns are
// looked up from entry "pattern" onward, up to the table's end, until an
// entry of that pattern (found) or of pattern byte 0 (none).
int cell_from_dots(const CellTable* table, DotByte dots, CellCode* code, char kana[2]);

// The reverse: a table from every first character to its six-dot pattern,
// built once from a CellTable (the first entry with that character wins;
// the space is always pattern 0).
constexpr int CELL_INDEX_NONE = -1;
struct CellIndex {
  int16_t pattern_of[256];  // pattern 0-63, or CELL_INDEX_NONE
};
void build_cell_index(const CellTable* table, CellIndex* out);
// A CellCode to its DotByte: 1 found, 0 when the first character has no entry.
int dots_from_cell(const CellIndex* index, CellCode code, DotByte* out);

// The CellTable entry whose character is c, searched in file order; nullptr
// when there is none. Empty entries hold a zero character and never match a
// cell character.
const CellEntry* find_cell_entry(const CellTable* table, char c);

// The device byte of a six-dot pattern with dots 7 and 8, in the layout
// dot_layout selects (0: DotByte, else ColumnDotByte).
uint8_t dots_to_device_byte(int pattern, int dot7, int dot8, int dot_layout);

// The device byte of the cell at p in a NUL-terminated cell string, in the
// layout of dot_layout; the cell's second character is removed from the
// string (the rest moves up one byte). A first character with no CellTable
// entry gives a blank cell (0); a space is always the blank pattern. Dot 7
// is bit 0 of the second character, dot 8 its high four bits being 3.
uint8_t cell_to_dots(const CellTable* table, char* p, int dot_layout);

// Converts a whole cell string in place to device bytes (one per cell, up to
// the first character below 0x20); returns the number of cells converted.
int cells_to_dots(const CellTable* table, char* text, int dot_layout);
