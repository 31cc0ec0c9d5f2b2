// The line cell entry edits and where the rest of the document is while it
// does (see line_edit.h).
#include "editor/document/line_edit.h"

#include <cstdio>
#include <cstring>

#include "editor/display/cell_forms.h"
#include "editor/display/messages.h"
#include "editor/document/chord_machine.h"
#include "editor/document/edit_screen.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "platform/file.h"

int32_t block_start = BODY_START;
int32_t block_end = BODY_START;
// Where the lines after the current one are (see park_tail).
static bool tail_parked = false;
static int32_t rest_offset = 0;

void reset_line_edit() {
  block_start = BODY_START;
  block_end = BODY_START;
  tail_parked = false;
  rest_offset = 0;
}

// The break kind at the end of a line text: CHAR_LF for a line break,
// CHAR_FF for a page break, 0 for none.
static int line_break_of(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') return CHAR_LF;
    if (*p == '\f') return CHAR_FF;
  }
  return 0;
}

static void limit_cursor() {
  line_cells = static_cast<int16_t>(count_cells(line_buffer));
  if (cursor_col > line_cells) cursor_col = line_cells;
  if (cursor_col < 0) cursor_col = 0;
}

// Both marks cleared together: a half-cleared block means nothing.
static void clear_marks() {
  block_start = 0;
  block_end = 0;
}

void move_marks_inserted(int32_t at, int32_t length, int is_break) {
  int32_t* marks[2] = {&block_start, &block_end};
  for (int32_t* m : marks) {
    if (*m < BODY_START) continue;
    if (*m > at || (is_break && *m == at)) *m += length;
  }
}

void move_marks_deleted(int32_t from, int32_t to, int joins, int whole_line) {
  int32_t* marks[2] = {&block_start, &block_end};
  for (int32_t* m : marks) {
    if (*m < BODY_START) continue;
    bool lost = (*m > from && *m < to) || (whole_line && *m == from) || (joins && *m == to);
    if (lost) {
      clear_marks();
      return;
    }
  }
  for (int32_t* m : marks) {
    if (*m >= to) *m -= to - from;
  }
}

// --- where the lines after the current one are --------------------------------

// The lines after the current line stay in the working copy, from
// rest_offset on, until an edit changes the current line's length; the
// first such edit parks them in the scratch file (save_tail). So reading,
// moving and overwriting cells never copy the rest of the document; a
// changed line of the same length is written back in place.
//
// park_tail parks them before an edit that changes the line's length:
// 0, or 1 (with a message) when they could not be parked.
static int park_tail() {
  if (tail_parked || read_only) return 0;
  if (save_tail(rest_offset) != 0) {
    announce(MSG_WRITE_FAILED);
    return 1;
  }
  rewind(scratch_file);
  fseek(work_file, line_start, SEEK_SET);
  tail_parked = true;
  return 0;
}

// --- edits of the line in memory ----------------------------------------------

// Bytes of the current line text after the cursor's unit when the cell
// there is overwritten: 2 in overwrite mode over a cell, else 0.
static int overwritten_at(const char* text) {
  return (settings.insert_mode == 0 && is_cell_char(text[0])) ? 2 : 0;
}

// Cells the line gains when entered_cell and a pending blank are put in.
static int cells_gained() {
  const char* tail = line_buffer + 2 * cursor_col;
  int gained = 0;
  if (entered_cell.code[0] != 0) {
    int skip = overwritten_at(tail);
    if (skip == 0) ++gained;
    tail += skip;
  }
  if (pending_break == ' ' && overwritten_at(tail) == 0) ++gained;
  return gained;
}

// Writes text and a break at line_start in the working copy and makes the
// next line current (after a typed line or page break).
static void write_first_part(int d, const char* brk, const char* rest) {
  fseek(work_file, line_start, SEEK_SET);
  fwrite(line_buffer, 1, static_cast<size_t>(d), work_file);
  fwrite(brk, 1, 2, work_file);
  fflush(work_file);
  line_start = static_cast<int32_t>(ftell(work_file));
  snprintf(line_buffer, LINE_BUFFER_CAP, "%s", rest);
  cursor_col = 0;
}

int insert_in_line() {
  if (read_only) {
    entered_cell = {};
    pending_break = 0;
    announce(MSG_READ_ONLY);
    return 1;
  }
  int gained = cells_gained();
  if (line_cells + gained > LINE_CELL_CAP) {
    entered_cell = {};
    pending_break = 0;
    announce(MSG_LINE_FULL);
    return 1;
  }
  bool splits = pending_break == CHAR_CR || pending_break == CHAR_LF;
  if ((gained > 0 || splits) && park_tail() != 0) {
    entered_cell = {};
    pending_break = 0;
    return 1;
  }
  static char tail[LINE_BUFFER_CAP];
  int d = 2 * cursor_col;
  snprintf(tail, sizeof tail, "%s", line_buffer + d);
  const char* s = tail;
  if (entered_cell.code[0] != 0) {
    int skip = overwritten_at(s);
    if (skip == 0) move_marks_inserted(line_start + d, 2, 0);
    line_buffer[d] = entered_cell.code[0];
    line_buffer[d + 1] = entered_cell.code[1];
    d += 2;
    s += skip;
    snprintf(line_buffer + d, static_cast<size_t>(LINE_BUFFER_CAP - d), "%s", s);
    ++cursor_col;
  }
  if (pending_break == ' ') {
    int skip = overwritten_at(s);
    if (skip == 0) move_marks_inserted(line_start + d, 2, 0);
    line_buffer[d] = ' ';
    line_buffer[d + 1] = ' ';
    d += 2;
    s += skip;
    snprintf(line_buffer + d, static_cast<size_t>(LINE_BUFFER_CAP - d), "%s", s);
    ++cursor_col;
  } else if (pending_break == CHAR_CR) {
    move_marks_inserted(line_start + d, 2, 1);
    write_first_part(d, "\r\n", s);
    ++line_no;
    if (line_no >= settings.lines_per_page) {
      ++page_no;
      line_no = 0;
    }
    announce(line_no == 0 ? MSG_NEW_PAGE_LINE : MSG_NEW_LINE);
  } else if (pending_break == CHAR_LF) {
    move_marks_inserted(line_start + d, 2, 1);
    write_first_part(d, "\f ", s);
    ++page_no;
    line_no = 0;
    announce(MSG_PAGE_BREAK_TYPED);
  }
  line_cells = static_cast<int16_t>(count_cells(line_buffer));
  entered_cell = {};
  pending_break = 0;
  return 0;
}

// The cells a pattern may hold: the line width, and never above 63.
static int pattern_cell_limit() {
  int limit = settings.cells_per_line;
  if (limit <= 0 || limit > PATTERN_CELL_CAP) limit = PATTERN_CELL_CAP;
  return limit;
}

int insert_in_pattern() {
  int limit = pattern_cell_limit();
  bool adds = entered_cell.code[0] != 0 || pending_break == ' ';
  if (adds && cursor_col >= limit) {
    entered_cell = {};
    pending_break = 0;
    announce(MSG_PATTERN_FULL);
    return 1;
  }
  int p = 2 * cursor_col;
  int length = static_cast<int>(strlen(search_pattern));
  if (p >= length) {
    p = length;
    search_pattern[p + 2] = 0;
  }
  if (entered_cell.code[0] != 0) {
    search_pattern[p] = entered_cell.code[0];
    search_pattern[p + 1] = entered_cell.code[1];
    p += 2;
    ++cursor_col;
  }
  if (pending_break == ' ') {
    if (p >= 2 * limit) {
      announce(MSG_PATTERN_FULL);
    } else {
      search_pattern[p] = ' ';
      search_pattern[p + 1] = ' ';
      search_pattern[p + 2] = 0;
      ++cursor_col;
    }
  } else if (pending_break == CHAR_CR || pending_break == CHAR_LF) {
    ext_key = SCAN_DOWN;  // the entry ends and the search goes forward
  }
  if (static_cast<int>(strlen(search_pattern)) > 2 * limit) search_pattern[2 * limit] = 0;
  snprintf(line_buffer, LINE_BUFFER_CAP, "%s", search_pattern);
  line_cells = static_cast<int16_t>(count_cells(line_buffer));
  entered_cell = {};
  pending_break = 0;
  return 0;
}

// Ctrl+Del: the current line goes and the next one becomes current.
static int delete_whole_line() {
  if (pattern_editor()) {
    search_pattern[0] = 0;
    line_buffer[0] = 0;
    cursor_col = 0;
    line_cells = 0;
    return 0;
  }
  if (line_buffer[0] == 0) return 1;
  if (park_tail() != 0) return 1;
  fflush(work_file);
  int32_t length = static_cast<int32_t>(strlen(line_buffer));
  move_marks_deleted(line_start, line_start + length, 0, 1);
  cursor_col = 0;
  if (read_line(line_buffer, LINE_BUFFER_CAP, scratch_file) == 0) line_buffer[0] = 0;
  if (settings.announce_edits == 1) show_message(MSG_LINE_DELETED);
  truncate_at(work_file, line_start);
  line_cells = static_cast<int16_t>(count_cells(line_buffer));
  return 0;
}

// Del on a break: the next line is joined onto this one, unless the joined
// line would not fit the line buffer.
static int join_next_line(char unit) {
  static char next[LINE_BUFFER_CAP];
  if (park_tail() != 0) return 1;
  long parked = ftell(scratch_file);
  if (read_line(next, LINE_BUFFER_CAP, scratch_file) == 0) next[0] = 0;
  int d = 2 * cursor_col;
  if (cursor_col + count_cells(next) > LINE_CELL_CAP ||
      d + static_cast<int>(strlen(next)) >= LINE_BUFFER_CAP) {
    fseek(scratch_file, parked, SEEK_SET);
    announce(MSG_LINE_FULL);
    return 1;
  }
  show_message(unit == '\r' ? MSG_LINE_BREAK_DELETED : MSG_PAGE_BREAK_DELETED);
  move_marks_deleted(line_start + d, line_start + static_cast<int32_t>(strlen(line_buffer)), 1, 0);
  snprintf(line_buffer + d, static_cast<size_t>(LINE_BUFFER_CAP - d), "%s", next);
  line_cells = static_cast<int16_t>(count_cells(line_buffer));
  return 0;
}

int delete_in_line(uint8_t key) {
  // The search pattern is not the document: it may be edited in read-only mode.
  if (read_only && !pattern_editor()) return 1;
  message_pending = 1;
  if (key == SCAN_CTRL_DEL) return delete_whole_line();
  int d = 2 * cursor_col;
  char unit = line_buffer[d];
  if (unit == 0) return 1;
  if (is_cell_char(unit)) {
    if (!pattern_editor() && park_tail() != 0) return 1;
    cell_to_text(unit);
    memmove(line_buffer + d, line_buffer + d + 2, strlen(line_buffer + d + 2) + 1);
    move_marks_deleted(line_start + d, line_start + d + 2, 0, 0);
    line_cells = static_cast<int16_t>(count_cells(line_buffer));
    if (settings.announce_edits == 1) show_formatted(MSG_CELL_DELETED_INPUT, cell_form);
    if (pattern_editor()) snprintf(search_pattern, SEARCH_PATTERN_CAP, "%s", line_buffer);
    return 0;
  }
  if (pattern_editor()) return 1;
  return join_next_line(unit);
}

void load_line() {
  int16_t noted = cursor_col;
  int32_t position = static_cast<int32_t>(ftell(work_file));
  locate_offset(position);
  line_start = position - 2 * cursor_col;
  cursor_col = noted;
  fseek(work_file, line_start, SEEK_SET);
  if (read_line(line_buffer, LINE_BUFFER_CAP, work_file) == 0) line_buffer[0] = 0;
  rest_offset = static_cast<int32_t>(ftell(work_file));
  tail_parked = false;
  fseek(work_file, line_start, SEEK_SET);
  limit_cursor();
}

// Writes the current line over its place in the working copy (it has the
// same length there: the lines after it are not parked).
// false when the write failed (the message is shown).
static bool write_in_place() {
  if (read_only) return true;
  fseek(work_file, line_start, SEEK_SET);
  bool ok = fwrite(line_buffer, 1, strlen(line_buffer), work_file) == strlen(line_buffer);
  if (fflush(work_file) != 0) ok = false;
  if (!ok) {
    clearerr(work_file);
    announce(MSG_WRITE_FAILED);
  }
  return ok;
}

bool write_line_back() {
  if (!tail_parked) {
    bool ok = write_in_place();
    fseek(work_file, line_start, SEEK_SET);
    return ok;
  }
  long parked = ftell(scratch_file);
  truncate_at(work_file, line_start);
  fseek(work_file, line_start, SEEK_SET);
  size_t length = strlen(line_buffer);
  bool ok = fwrite(line_buffer, 1, length, work_file) == length;
  // The parked lines follow, copied in the kernel.
  long after_line = line_start + static_cast<long>(length);
  ok = ok && file_copy_tail(scratch_file, parked, work_file, after_line, nullptr) == FILE_OK;
  if (fflush(work_file) != 0) ok = false;
  if (!ok) {
    clearerr(work_file);
    truncate_at(work_file, line_start);
    fseek(scratch_file, parked, SEEK_SET);
    show_message(MSG_WRITE_FAILED);
    return false;
  }
  truncate_at(scratch_file, 0);
  fseek(work_file, line_start, SEEK_SET);
  return true;
}

int move_line_down() {
  int brk = line_break_of(line_buffer);
  if (brk == 0) {
    announce(MSG_LAST_LINE_INPUT);
    return 1;
  }
  if (brk == CHAR_LF) {
    ++line_no;
    if (line_no >= settings.lines_per_page) {
      ++page_no;
      line_no = 0;
    }
  } else {
    ++page_no;
    line_no = 0;
  }
  if (!tail_parked) {
    write_in_place();
    line_start += static_cast<int32_t>(strlen(line_buffer));
    fseek(work_file, line_start, SEEK_SET);
    if (read_line(line_buffer, LINE_BUFFER_CAP, work_file) == 0) line_buffer[0] = 0;
    rest_offset = static_cast<int32_t>(ftell(work_file));
  } else {
    fseek(work_file, line_start, SEEK_SET);
    fwrite(line_buffer, 1, strlen(line_buffer), work_file);
    fflush(work_file);
    line_start = static_cast<int32_t>(ftell(work_file));
    if (read_line(line_buffer, LINE_BUFFER_CAP, scratch_file) == 0) line_buffer[0] = 0;
  }
  fseek(work_file, line_start, SEEK_SET);
  limit_cursor();
  return 0;
}

void move_line_up() {
  if (previous_line_start(line_start) == 1) {
    cursor_col = 0;
    announce(MSG_FIRST_LINE);
  } else if (cursor_col < 0) {
    line_start = static_cast<int32_t>(ftell(work_file));
    if (read_line(line_buffer, LINE_BUFFER_CAP, work_file) == 0) line_buffer[0] = 0;
    cursor_col = static_cast<int16_t>(count_cells(line_buffer));
    fseek(work_file, line_start, SEEK_SET);
  } else {
    locate_offset(static_cast<int32_t>(ftell(work_file)));
  }
}

int cell_entry_check() {
  int length = static_cast<int>(strnlen(line_buffer, LINE_BUFFER_CAP));
  if (length >= LINE_BUFFER_CAP) return 1;
  int cells = count_cells(line_buffer);
  if (cells > LINE_CELL_CAP) return 2;
  const char* rest = line_buffer + 2 * cells;
  int rest_length = length - 2 * cells;
  if (rest_length > 2) return 3;
  if (rest_length == 2 && strcmp(rest, "\r\n") != 0 && rest[0] != '\f') return 3;
  if (rest_length == 1) return 3;
  if (cursor_col < 0 || cursor_col > cells) return 4;
  if (static_cast<int>(strnlen(search_pattern, SEARCH_PATTERN_CAP)) > 2 * PATTERN_CELL_CAP) return 5;
  if (!read_only && work_file != nullptr && ftell(work_file) != line_start) return 6;
  // Nothing parked: the scratch file is empty, the rest is in the working copy.
  if (!tail_parked && scratch_file != nullptr) {
    long keep = ftell(scratch_file);
    fseek(scratch_file, 0, SEEK_END);
    bool empty = ftell(scratch_file) == 0;
    fseek(scratch_file, keep, SEEK_SET);
    if (!empty) return 7;
  }
  return 0;
}
