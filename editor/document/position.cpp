// The position model (see position.h).
#include "editor/document/position.h"

#include <cstring>

#include "common/document_file.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "platform/file.h"

int32_t line_start = BODY_START;
int16_t page_no = 0;
int16_t line_no = 0;
int16_t line_end_kind = LINE_END_NONE;
Bookmark bookmarks[BOOKMARK_COUNT];

void reset_position() {
  line_start = BODY_START;
  page_no = line_no = 0;
  reset_current_line();  // the line it reads into
  line_end_kind = LINE_END_NONE;
  for (Bookmark& b : bookmarks) b = Bookmark{0, 0, 0};
}

namespace {

constexpr int SCAN_BLOCK = 65536;
constexpr unsigned char CR = 0x0D, LF = 0x0A, FF = 0x0C;

// A forward scan of the working copy with the counting rules of the
// position scan: LF ends a line (and the page after lines_per_page lines),
// FF ends the page at once and takes its second byte with it.
struct ForwardScan {
  long offset;   // offset of the next byte
  long page, line, column;
  unsigned char block[SCAN_BLOCK];
  long block_start;
  size_t block_len;
};

// The byte at scan->offset, or -1 at the end of the file.
int peek(ForwardScan* s) {
  if (s->offset < s->block_start || s->offset >= s->block_start + static_cast<long>(s->block_len)) {
    if (std::fseek(work_file, s->offset, SEEK_SET) != 0) return -1;
    s->block_start = s->offset;
    s->block_len = std::fread(s->block, 1, SCAN_BLOCK, work_file);
    if (s->block_len == 0) return -1;
  }
  return s->block[s->offset - s->block_start];
}

void start_scan(ForwardScan* s, long offset, long page, long line) {
  s->offset = offset;
  s->page = page;
  s->line = line;
  s->column = 0;
  s->block_start = 0;
  s->block_len = 0;
}

// Steps over one byte with the counting rules. Returns the byte, or -1 at
// the end. An FF also consumes the byte after it.
int step(ForwardScan* s) {
  int c = peek(s);
  if (c < 0) return -1;
  ++s->offset;
  if (c == CR) return c;
  if (c == LF) {
    ++s->line;
    s->column = 0;
    if (s->line == settings.lines_per_page) {
      ++s->page;
      s->line = 0;
    }
  } else if (c == FF) {
    ++s->page;
    s->line = 0;
    s->column = 0;
    if (peek(s) >= 0) ++s->offset;
  } else {
    ++s->column;
  }
  return c;
}

void settle(long offset, long page, long line, long column) {
  std::fseek(work_file, offset, SEEK_SET);
  page_no = static_cast<int16_t>(page);
  line_no = static_cast<int16_t>(line);
  cursor_col = static_cast<int16_t>(column);
}

// Bytes of the working copy read backwards a block at a time.
struct BackCache {
  long start;
  size_t len;
  unsigned char buf[SCAN_BLOCK];
};

int back_byte(BackCache* c, long q) {
  if (c->len == 0 || q < c->start || q >= c->start + static_cast<long>(c->len)) {
    long from = q - SCAN_BLOCK + 1;
    if (from < 0) from = 0;
    if (std::fseek(work_file, from, SEEK_SET) != 0) return -1;
    c->start = from;
    c->len = std::fread(c->buf, 1, static_cast<size_t>(q - from + 1), work_file);
    if (q >= c->start + static_cast<long>(c->len)) return -1;
  }
  return c->buf[q - c->start];
}

bool blank_cell(const char* text, int cells, int c) { return c >= cells || text[2 * c] == ' '; }

}  // namespace

void locate_offset(int32_t target) {
  BodyPosition pos;
  long reached = 0;
  if (locate_body_offset(work_file, target, settings.lines_per_page, &pos, &reached) != DOC_OK) {
    body_position_reset(&pos);
  }
  page_no = static_cast<int16_t>(pos.page);
  line_no = static_cast<int16_t>(pos.line);
  cursor_col = static_cast<int16_t>(pos.column_bytes / 2);
}

int read_line(char* buffer, int size, FILE* file) {
  int stored = 0;
  while (stored < size - 1) {
    int c = std::getc(file);
    if (c == EOF) break;
    buffer[stored++] = static_cast<char>(c);
    if (c == LF) break;
    if (c == FF) {
      if (stored < size - 1) {
        int second = std::getc(file);
        if (second != EOF) buffer[stored++] = static_cast<char>(second);
      }
      break;
    }
  }
  if (size > 0) buffer[stored] = '\0';
  return stored / 2;
}

void find_line_start() {
  long pos = std::ftell(work_file);
  if (pos < BODY_START) pos = BODY_START;
  locate_offset(static_cast<int32_t>(pos));
  line_start = static_cast<int32_t>(pos - 2L * cursor_col);
  if (line_start != pos) std::fseek(work_file, line_start, SEEK_SET);
}

int previous_line_start(int32_t offset) {
  if (offset <= BODY_START) {
    std::fseek(work_file, BODY_START, SEEK_SET);
    return 1;
  }
  unsigned char before[2] = {0, 0};
  std::fseek(work_file, offset - 2, SEEK_SET);
  if (std::fread(before, 1, 2, work_file) != 2) return 0;
  long break_start;
  if (before[0] == FF) {
    break_start = offset - 2;
  } else if (before[1] == LF) {
    break_start = before[0] == CR ? offset - 2 : offset - 1;
  } else {
    std::fseek(work_file, offset, SEEK_SET);
    return 0;
  }
  // Backwards from just before the break to an LF or the second byte of a
  // page break; the header's own LF (offset 63) stops it at the latest.
  static BackCache cache;
  cache.len = 0;
  long start = BODY_START;
  for (long q = break_start - 1; q >= BODY_START - 1; --q) {
    if (back_byte(&cache, q) == LF || (q - 1 >= BODY_START && back_byte(&cache, q - 1) == FF)) {
      start = q + 1;
      break;
    }
  }
  if (start < BODY_START) start = BODY_START;
  std::fseek(work_file, start, SEEK_SET);
  return 0;
}

void page_down() {
  static ForwardScan s;
  long from = std::ftell(work_file);
  start_scan(&s, from, page_no, line_no);
  long page = s.page;
  for (;;) {
    int c = step(&s);
    if (c < 0) break;
    if ((c == LF || c == FF) && s.page != page) {
      settle(s.offset, s.page, s.line, 0);
      line_start = static_cast<int32_t>(s.offset);
      return;
    }
  }
  // The end came first: the last line without a break is entered at its
  // start with the cursor after it; after a final break the position stays
  // at the end, an empty last line.
  long start = s.offset - s.column;
  settle(start, s.page, s.line, s.column);
  line_start = static_cast<int32_t>(start);
}

void page_up() {
  long target = line_no >= 1 ? page_no : page_no - 1;
  if (target < 0) return;
  PageWalk walk;
  if (walk_to_page(work_file, BODY_START, target, settings.lines_per_page, &walk) != DOC_OK) {
    walk = PageWalk{BODY_START, 0, 0, 1};
  }
  settle(walk.offset, walk.page, walk.line, 0);
  line_start = static_cast<int32_t>(walk.offset);
}

void move_word(const char* text, int column, int direction) {
  int cells = count_cells(text);
  int c = column;
  if (direction == WORD_RIGHT) {
    while (c < cells && !blank_cell(text, cells, c)) ++c;
    while (c < cells && blank_cell(text, cells, c)) ++c;
    cursor_col = static_cast<int16_t>(c);
    return;
  }
  if (column == 0) return;
  for (;;) {
    while (c > 0 && blank_cell(text, cells, c)) --c;
    while (c > 0 && !blank_cell(text, cells, c)) --c;
    if (c != 0 && blank_cell(text, cells, c)) ++c;
    if (c != column || c == 0) break;
    --c;
  }
  cursor_col = static_cast<int16_t>(c);
}

void goto_bookmark(int n) {
  if (n < 0 || n >= BOOKMARK_COUNT) return;
  const Bookmark b = bookmarks[n];
  static ForwardScan s;
  start_scan(&s, BODY_START, 0, 0);
  for (;;) {
    if (s.page >= b.page && s.line >= b.line && s.column >= 2L * b.column) {
      line_start = static_cast<int32_t>(s.offset - 2L * b.column);
      settle(line_start, s.page, s.line, b.column);
      return;
    }
    if (step(&s) < 0) break;
  }
  // Not found: the end of the document. A last line without a break is
  // entered at its start with the cursor after its last cell, so that the
  // position stays a line start.
  long start = s.offset - s.column;
  line_start = static_cast<int32_t>(start);
  settle(start, s.page, s.line, s.column / 2);
}

int truncate_at(FILE* file, int32_t offset) {
  if (std::fflush(file) != 0) return -1;
  if (std::fseek(file, offset, SEEK_SET) != 0) return -1;
  if (file_truncate(file, offset) != FILE_OK) return -1;
  if (std::fflush(file) != 0) return -1;
  return std::fseek(file, offset, SEEK_SET) == 0 ? 0 : -1;
}

int save_tail(int32_t offset) {
  if (read_only) return 0;
  std::fflush(work_file);
  if (std::fseek(scratch_file, 0, SEEK_END) != 0) return -1;
  long scratch_before = std::ftell(scratch_file);
  if (std::fseek(work_file, offset, SEEK_SET) != 0) return -1;
  // The working copy is cut only once its tail is safely in the scratch
  // file; a failed copy leaves both files as they were.
  if (file_copy_tail(work_file, offset, scratch_file, scratch_before, nullptr) != FILE_OK ||
      std::fflush(scratch_file) != 0) {
    truncate_at(scratch_file, static_cast<int32_t>(scratch_before));
    std::fseek(work_file, offset, SEEK_SET);
    return -1;
  }
  return truncate_at(work_file, offset);
}

int restore_tail(int32_t offset) {
  if (read_only) return 0;
  std::fflush(work_file);
  std::fflush(scratch_file);
  if (offset == -1) {
    std::fseek(work_file, 0, SEEK_END);
    offset = static_cast<int32_t>(std::ftell(work_file));
  }
  if (truncate_at(work_file, offset) != 0) return -1;
  // The scratch file is emptied only once its bytes are back; after a failed
  // write the tail is still there for another try.
  if (file_copy_tail(scratch_file, 0, work_file, offset, nullptr) != FILE_OK || std::fflush(work_file) != 0) {
    std::fseek(work_file, offset, SEEK_SET);
    return -1;
  }
  if (truncate_at(scratch_file, 0) != 0) return -1;
  return std::fseek(work_file, offset, SEEK_SET) == 0 ? 0 : -1;
}

int position_check() {
  if (line_start < BODY_START) return 1;
  if (line_start > BODY_START) {
    unsigned char before[2] = {0, 0};
    long keep = std::ftell(work_file);
    std::fseek(work_file, line_start - 2, SEEK_SET);
    size_t n = std::fread(before, 1, 2, work_file);
    std::fseek(work_file, keep, SEEK_SET);
    if (n != 2 || !(before[1] == LF || before[0] == FF)) return 2;
  }
  if (cursor_col < 0 || cursor_col > line_cells) return 3;
  if (std::memchr(line_buffer, '\0', LINE_BUFFER_CAP) == nullptr) return 4;
  return 0;
}
