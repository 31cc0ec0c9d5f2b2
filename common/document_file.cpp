// The document file format and its guards; see document_file.h.
#include "common/document_file.h"

#include <cstring>

namespace {

constexpr size_t SCAN_BLOCK = 64 * 1024;
constexpr char FULL_WIDTH_SPACE[2] = {'\x81', '\x40'};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
int two_digits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// Bytes in [p, p + n) other than CR.
long count_non_cr(const unsigned char* p, size_t n) {
  long count = 0;
  for (size_t i = 0; i < n; i++) count += p[i] != DOC_CR;
  return count;
}

// How many bytes of p..p+n equal b: sixteen at a time in a vector register
// (each lane counts up to 255 matches before the lanes are added up), far
// faster than a memchr call for each line of 60-odd bytes.
long count_byte(const unsigned char* p, size_t n, unsigned char b) {
  using Lanes = unsigned char __attribute__((vector_size(16)));
  constexpr size_t WIDTH = sizeof(Lanes);
  constexpr size_t LANE_ROUNDS = 255;
  Lanes pattern;
  for (size_t k = 0; k < WIDTH; k++) pattern[k] = b;
  long count = 0;
  size_t i = 0;
  while (i + WIDTH <= n) {
    Lanes sum = {};
    for (size_t r = 0; r < LANE_ROUNDS && i + WIDTH <= n; r++, i += WIDTH) {
      Lanes w;
      memcpy(&w, p + i, WIDTH);
      sum -= reinterpret_cast<Lanes>(w == pattern);  // a match is all ones: -1
    }
    for (size_t k = 0; k < WIDTH; k++) count += sum[k];
  }
  for (; i < n; i++) count += p[i] == b;
  return count;
}

// Lines ended by LF in one stretch without FF.
void scan_without_ff(const unsigned char* p, size_t n, int lines_per_page, BodyPosition* pos) {
  const unsigned char* end = p + n;
  long lf_count = count_byte(p, n, DOC_LF);
  const unsigned char* last_lf =
      lf_count > 0 ? static_cast<const unsigned char*>(memrchr(p, DOC_LF, n)) : nullptr;
  if (!last_lf) {
    pos->column_bytes += count_non_cr(p, n);
    return;
  }
  long line = pos->line + lf_count;
  if (lines_per_page > 0) {
    pos->page += line / lines_per_page;
    line %= lines_per_page;
  }
  pos->line = line;
  pos->column_bytes = count_non_cr(last_lf + 1, static_cast<size_t>(end - last_lf - 1));
}

bool fill_allowed_table(bool* table) {
  for (int c = 0; c < 256; c++) {
    table[c] = (c >= DOC_CELL_MIN && c <= DOC_CELL_MAX) || c == DOC_CR || c == DOC_LF || c == DOC_FF;
  }
  return true;
}

}  // namespace

int format_header(const DocumentHeader* h, char out[DOC_HEADER_SIZE]) {
  if (h->page_count < 0 || h->page_count > DOC_PAGE_COUNT_MAX || h->cells_per_line < 0 ||
      h->cells_per_line > DOC_FIELD_MAX || h->lines_per_page < 0 || h->lines_per_page > DOC_FIELD_MAX) {
    return DOC_BAD_SETTINGS;
  }
  char digits[16];
  snprintf(digits, sizeof digits, "%04d%02d%02d\r\n", h->page_count, h->cells_per_line, h->lines_per_page);
  memcpy(out, h->label, DOC_LABEL_SIZE);
  memcpy(out + DOC_PAGE_COUNT_OFFSET, digits, DOC_HEADER_SIZE - DOC_PAGE_COUNT_OFFSET);
  return DOC_OK;
}

int check_header(FILE* f, int cells_per_line, int lines_per_page, HeaderCheck* out) {
  memset(out, 0, sizeof *out);
  if (fseek(f, 0, SEEK_END) != 0) return DOC_IO_ERROR;
  long length = ftell(f);
  if (length < 0 || fseek(f, 0, SEEK_SET) != 0) return DOC_IO_ERROR;
  if (length == 0) {
    DocumentHeader h;
    memset(h.label, ' ', sizeof h.label);
    h.page_count = 1;
    h.cells_per_line = cells_per_line;
    h.lines_per_page = lines_per_page;
    char text[DOC_HEADER_SIZE];
    if (format_header(&h, text) != DOC_OK) return DOC_BAD_SETTINGS;
    if (fwrite(text, 1, sizeof text, f) != sizeof text || fflush(f) != 0) return DOC_IO_ERROR;
    out->created = 1;
    out->cells_per_line = cells_per_line;
    out->lines_per_page = lines_per_page;
    out->line_length = DOC_HEADER_TEXT;
    return DOC_OK;
  }
  char line[DOC_HEADER_LINE_CAP];
  if (!fgets(line, sizeof line, f)) return ferror(f) ? DOC_IO_ERROR : DOC_REFUSED;
  line[strcspn(line, "\r\n")] = '\0';
  out->line_length = static_cast<int>(strlen(line));
  if (out->line_length != DOC_HEADER_TEXT) return DOC_REFUSED;
  for (int i = DOC_CELLS_PER_LINE_OFFSET; i < DOC_HEADER_TEXT; i++) {
    if (!is_digit(line[i])) return DOC_REFUSED;
  }
  out->cells_per_line = two_digits(line + DOC_CELLS_PER_LINE_OFFSET);
  out->lines_per_page = two_digits(line + DOC_LINES_PER_PAGE_OFFSET);
  return DOC_OK;
}

bool body_byte_allowed(unsigned char c) {
  static bool table[256];
  static const bool filled = fill_allowed_table(table);
  (void)filled;
  return table[c];
}

namespace {

// True when all sixteen bytes at p are cell characters (0x20-0x5F), tested
// in one vector register.
bool sixteen_cells(const unsigned char* p) {
  using Lanes = unsigned char __attribute__((vector_size(16)));
  Lanes w;
  memcpy(&w, p, sizeof w);
  Lanes outside = reinterpret_cast<Lanes>((w - static_cast<unsigned char>(DOC_CELL_MIN)) >
                                          static_cast<unsigned char>(DOC_CELL_MAX - DOC_CELL_MIN));
  uint64_t halves[2];
  memcpy(halves, &outside, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

}  // namespace

int check_body_bytes(const unsigned char* body, size_t n, BodyCheck* out) {
  out->refused_offset = -1;
  out->refused_byte = -1;
  out->end_offset = DOC_HEADER_SIZE + static_cast<long>(n);
  for (size_t i = 0; i < n; i++) {
    // Runs of cells, the bulk of a body, are passed sixteen bytes at a time;
    // a run with a break in it is checked a byte at a time to its end.
    if (i % 16 == 0) {
      while (i + 16 <= n && sixteen_cells(body + i)) i += 16;
      if (i == n) break;
    }
    unsigned char c = body[i];
    if (body_byte_allowed(c)) continue;
    long at = DOC_HEADER_SIZE + static_cast<long>(i);
    if (c == DOC_END_MARK) {
      out->end_offset = at;
      return DOC_OK;
    }
    out->refused_offset = at;
    out->refused_byte = c;
    out->end_offset = at;
    return DOC_REFUSED;
  }
  return DOC_OK;
}

int check_body(FILE* f, BodyCheck* out) {
  static unsigned char block[SCAN_BLOCK];
  out->refused_offset = -1;
  out->refused_byte = -1;
  out->end_offset = DOC_HEADER_SIZE;
  if (fseek(f, DOC_HEADER_SIZE, SEEK_SET) != 0) return DOC_IO_ERROR;
  long at = DOC_HEADER_SIZE;
  int rc = DOC_OK;
  for (;;) {
    size_t n = fread(block, 1, sizeof block, f);
    if (n == 0) {
      out->end_offset = at;
      break;
    }
    BodyCheck part;
    rc = check_body_bytes(block, n, &part);
    long shift = at - DOC_HEADER_SIZE;
    if (rc != DOC_OK || part.end_offset < DOC_HEADER_SIZE + static_cast<long>(n)) {
      out->refused_offset = part.refused_offset < 0 ? -1 : part.refused_offset + shift;
      out->refused_byte = part.refused_byte;
      out->end_offset = part.end_offset + shift;
      break;
    }
    at += static_cast<long>(n);
  }
  if (ferror(f)) return DOC_IO_ERROR;
  if (fseek(f, 0, SEEK_END) != 0) return DOC_IO_ERROR;
  return rc;
}

void body_position_reset(BodyPosition* pos) {
  pos->page = 0;
  pos->line = 0;
  pos->column_bytes = 0;
}

void scan_body_bytes(const unsigned char* p, size_t n, int lines_per_page, BodyPosition* pos) {
  const unsigned char* end = p + n;
  while (p < end) {
    const void* hit = memchr(p, DOC_FF, static_cast<size_t>(end - p));
    const unsigned char* ff = hit ? static_cast<const unsigned char*>(hit) : end;
    scan_without_ff(p, static_cast<size_t>(ff - p), lines_per_page, pos);
    if (ff == end) break;
    pos->page++;
    pos->line = 0;
    pos->column_bytes = 0;
    p = ff + 1;
  }
}

int locate_body_offset(FILE* f, long target, int lines_per_page, BodyPosition* pos, long* reached) {
  static unsigned char block[SCAN_BLOCK];
  body_position_reset(pos);
  *reached = DOC_HEADER_SIZE;
  if (fseek(f, DOC_HEADER_SIZE, SEEK_SET) != 0) return DOC_IO_ERROR;
  bool to_end = target < DOC_HEADER_SIZE;
  long at = DOC_HEADER_SIZE;
  while (to_end || at < target) {
    size_t want = sizeof block;
    if (!to_end && static_cast<unsigned long>(target - at) < want) want = static_cast<size_t>(target - at);
    size_t n = fread(block, 1, want, f);
    if (n == 0) break;
    scan_body_bytes(block, n, lines_per_page, pos);
    at += static_cast<long>(n);
  }
  if (ferror(f)) return DOC_IO_ERROR;
  *reached = at;
  // fread may leave the stream at end-of-file; a seek makes it ready for
  // writing as well as reading at the offset reached.
  if (fseek(f, at, SEEK_SET) != 0) return DOC_IO_ERROR;
  return DOC_OK;
}

namespace {

// Counts the line breaks of p..end (no FF among them) into walk until the
// page target begins; returns where the walk stopped in the block.
const unsigned char* walk_lines(const unsigned char* p, const unsigned char* end, long target,
                                int lines_per_page, PageWalk* walk) {
  while (p < end) {
    const void* hit = memchr(p, DOC_LF, static_cast<size_t>(end - p));
    if (hit == nullptr) return end;
    p = static_cast<const unsigned char*>(hit) + 1;
    if (++walk->line == lines_per_page) {
      walk->line = 0;
      if (++walk->page >= target) return p;
    }
  }
  return p;
}

}  // namespace

int walk_to_page(FILE* f, long from, long target, int lines_per_page, PageWalk* out) {
  static unsigned char block[SCAN_BLOCK];
  *out = PageWalk{from, 0, 0, 0};
  long at = from;             // offset of block[0]
  bool skip_second = false;   // an FF ended the last block: its second byte comes next
  if (fseek(f, from, SEEK_SET) != 0) return DOC_IO_ERROR;
  if (target <= 0) return DOC_OK;
  while (out->page < target) {
    size_t n = fread(block, 1, sizeof block, f);
    if (n == 0) {
      if (ferror(f)) return DOC_IO_ERROR;
      // The end came first, or an FF at the very end reached the page.
      out->ended = out->page < target;
      out->offset = at;
      return fseek(f, at, SEEK_SET) == 0 ? DOC_OK : DOC_IO_ERROR;
    }
    const unsigned char* p = block;
    const unsigned char* end = block + n;
    if (skip_second) {
      ++p;
      skip_second = false;
    }
    while (p < end && out->page < target) {
      const void* hit = memchr(p, DOC_FF, static_cast<size_t>(end - p));
      const unsigned char* ff = hit ? static_cast<const unsigned char*>(hit) : end;
      p = walk_lines(p, ff, target, lines_per_page, out);
      if (out->page >= target || ff == end) break;
      out->page++;
      out->line = 0;
      p = ff + 1;
      if (p < end) {
        ++p;
      } else {
        skip_second = true;
      }
    }
    if (out->page >= target && !skip_second) {
      out->offset = at + (p - block);
      return fseek(f, out->offset, SEEK_SET) == 0 ? DOC_OK : DOC_IO_ERROR;
    }
    at += static_cast<long>(n);
  }
  // The page began with an FF at a block's end: its second byte, if any,
  // is the first byte of the next block.
  unsigned char second;
  out->offset = at + (fread(&second, 1, 1, f) == 1 ? 1 : 0);
  if (ferror(f)) return DOC_IO_ERROR;
  return fseek(f, out->offset, SEEK_SET) == 0 ? DOC_OK : DOC_IO_ERROR;
}

int page_count_at_end(const BodyPosition* end) {
  // The last page counts when it holds a line break or at least one cell;
  // a body that ends right at a page boundary adds no empty page.
  bool inside_page = end->line > 0 || end->column_bytes / 2 > 0;
  long count = (end->page == 0 || inside_page) ? end->page + 1 : end->page;
  if (count > DOC_PAGE_COUNT_MAX) count = DOC_PAGE_COUNT_MAX;
  return static_cast<int>(count);
}

int update_page_count(FILE* f, int lines_per_page, PageCountUpdate* out) {
  memset(out, 0, sizeof *out);
  if (fflush(f) != 0) return DOC_IO_ERROR;
  out->offset = ftell(f);
  if (out->offset < 0) return DOC_IO_ERROR;
  BodyPosition end;
  long reached;
  if (locate_body_offset(f, -1, lines_per_page, &end, &reached) != DOC_OK) return DOC_IO_ERROR;
  out->page_count = page_count_at_end(&end);
  char digits[8];
  snprintf(digits, sizeof digits, "%04d", out->page_count);
  if (fseek(f, DOC_PAGE_COUNT_OFFSET, SEEK_SET) != 0) return DOC_IO_ERROR;
  if (fwrite(digits, 1, 4, f) != 4 || fflush(f) != 0) return DOC_IO_ERROR;
  long back;
  return locate_body_offset(f, out->offset, lines_per_page, &out->position, &back);
}

uint8_t pattern_of_dots(DotByte dots) {
  return static_cast<uint8_t>(((dots >> 1) & 0x07) | (((dots >> 5) & 0x07) << 3));
}

DotByte dots_of_pattern(uint8_t pattern) {
  return static_cast<DotByte>(((pattern & 0x07) << 1) | (((pattern >> 3) & 0x07) << 5));
}

char second_char_of_dots(DotByte dots) {
  return static_cast<char>(0x20 + (dots & DOT7_BIT) + (dots & DOT8_BIT));
}

int cell_from_dots(const CellTable* table, DotByte dots, CellCode* code, char kana[2]) {
  code->first = 0;
  code->second = second_char_of_dots(dots);
  uint8_t pattern = pattern_of_dots(dots);
  if (pattern == 0) {
    if ((dots & (DOT7_BIT | DOT8_BIT)) == 0) return 0;
    code->first = ' ';
    memcpy(kana, FULL_WIDTH_SPACE, 2);
    return 1;
  }
  for (int k = pattern; k < CELL_TABLE_ENTRIES; k++) {
    const CellEntry* e = &table->entries[k];
    if (e->pattern == 0) return 0;
    if (e->pattern == pattern) {
      if (e->character == 0) return 0;
      code->first = static_cast<char>(e->character);
      kana[0] = static_cast<char>(e->display[0]);
      kana[1] = static_cast<char>(e->display[1]);
      return 1;
    }
  }
  return 0;
}

void build_cell_index(const CellTable* table, CellIndex* out) {
  for (int c = 0; c < 256; c++) out->pattern_of[c] = CELL_INDEX_NONE;
  for (int k = 0; k < CELL_TABLE_ENTRIES; k++) {
    const CellEntry* e = &table->entries[k];
    if (e->character == 0 || e->pattern >= 64 || out->pattern_of[e->character] != CELL_INDEX_NONE) continue;
    out->pattern_of[e->character] = static_cast<int16_t>(e->pattern);
  }
  out->pattern_of[static_cast<unsigned char>(' ')] = 0;
}

int dots_from_cell(const CellIndex* index, CellCode code, DotByte* out) {
  int pattern = index->pattern_of[static_cast<unsigned char>(code.first)];
  if (pattern == CELL_INDEX_NONE) return 0;
  unsigned char second = static_cast<unsigned char>(code.second);
  *out = static_cast<DotByte>(dots_of_pattern(static_cast<uint8_t>(pattern)) | (second & (DOT7_BIT | DOT8_BIT)));
  return 1;
}

const CellEntry* find_cell_entry(const CellTable* table, char c) {
  if (static_cast<unsigned char>(c) < 0x20) return nullptr;
  for (const CellEntry& e : table->entries) {
    if (e.character == static_cast<unsigned char>(c)) return &e;
  }
  return nullptr;
}

namespace {

// The six-dot pattern of cell character c; a space is always the blank
// pattern 0. -1 when c has no entry.
int cell_pattern(const CellTable* table, char c) {
  if (c == ' ') return 0;
  const CellEntry* e = find_cell_entry(table, c);
  return e != nullptr ? (e->pattern & 0x3F) : -1;
}

}  // namespace

uint8_t dots_to_device_byte(int pattern, int dot7, int dot8, int dot_layout) {
  unsigned low = static_cast<unsigned>(pattern) & 0x07;         // dots 1-3
  unsigned high = (static_cast<unsigned>(pattern) >> 3) & 0x07;  // dots 4-6
  unsigned b;
  if (dot_layout == 0) {
    b = (low << 1) | (high << 5) | (dot7 ? 0x01u : 0u) | (dot8 ? 0x10u : 0u);
  } else {
    b = low | (high << 4) | (dot7 ? 0x08u : 0u) | (dot8 ? 0x80u : 0u);
  }
  return static_cast<uint8_t>(b);
}

uint8_t cell_to_dots(const CellTable* table, char* p, int dot_layout) {
  int pattern = cell_pattern(table, p[0]);
  unsigned second = static_cast<unsigned char>(p[1]);
  uint8_t b = 0;
  if (pattern >= 0) b = dots_to_device_byte(pattern, second & 0x01, (second >> 4) == 3, dot_layout);
  // Remove the second character; a cell cut short by the NUL keeps it.
  if (second != 0) memmove(p + 1, p + 2, strlen(p + 2) + 1);
  return b;
}

int cells_to_dots(const CellTable* table, char* text, int dot_layout) {
  int n = 0;
  while (static_cast<unsigned char>(text[n]) >= 0x20) {
    uint8_t b = cell_to_dots(table, text + n, dot_layout);
    text[n] = static_cast<char>(b);
    n++;
  }
  return n;
}
