// The line cell entry edits (see line_edit.h).
#include "editor/document/line_edit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/display/cell_forms.h"
#include "editor/display/messages.h"
#include "editor/document/chord_machine.h"
#include "editor/document/edit_screen.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "platform/console_in.h"

void reset_line_edit() {}

CursorUnit unit_under_cursor() {
  CursorUnit u = {0, 0, false};
  int d = 2 * cursor_col;
  char c = line_buffer[d];
  u.first = c;
  if (c == 0) return u;
  if (is_cell_char(c)) {
    u.bytes = is_cell_char(line_buffer[d + 1]) ? 2 : 1;
  } else if (c == '\r' && line_buffer[d + 1] == '\n') {
    u.bytes = 2;
    u.is_break = true;
  } else if (c == '\f') {
    u.bytes = line_buffer[d + 1] != 0 ? 2 : 1;
    u.is_break = true;
  } else {
    u.bytes = 1;
    u.is_break = c == '\n';
  }
  return u;
}

namespace {

// Bytes of the unit at text that a typed cell or blank replaces: in
// overwrite mode the cell there (2 bytes, or 1 for a half cell before the
// line's end, whose line end must stay), else 0 (it is inserted).
int overwritten_at(const char* text) {
  if (settings.insert_mode != 0 || !is_cell_char(text[0])) return 0;
  return is_cell_char(text[1]) ? 2 : 1;
}

int cursor_offset() { return line_start + 2 * cursor_col; }

void forget_typed() {
  entered_cell = {};
  pending_break = 0;
}

}  // namespace

int insert_in_line() {
  if (read_only) {
    forget_typed();
    announce(MSG_READ_ONLY);
    return 1;
  }
  // The bytes that go in at the cursor and those they replace: the cell
  // (over a cell in overwrite mode), then a blank (the same), a line break
  // or a page break (always inserted).
  char bytes[6];
  int n = 0;
  int replaced = 0;
  int gained = 0;
  const char* at = line_buffer + 2 * cursor_col;
  if (entered_cell.code[0] != 0) {
    int skip = overwritten_at(at + replaced);
    bytes[n++] = entered_cell.code[0];
    bytes[n++] = entered_cell.code[1];
    gained += skip == 0;
    replaced += skip;
  }
  if (pending_break == ' ') {
    int skip = overwritten_at(at + replaced);
    bytes[n++] = ' ';
    bytes[n++] = ' ';
    gained += skip == 0;
    replaced += skip;
  } else if (pending_break == CHAR_CR || pending_break == CHAR_LF) {
    bytes[n++] = pending_break == CHAR_CR ? '\r' : '\f';
    bytes[n++] = pending_break == CHAR_CR ? '\n' : ' ';
  }
  uint8_t brk = pending_break;
  forget_typed();
  if (n == 0) return 0;
  // Typing stops at 510 cells; a longer line from elsewhere is still
  // edited, but grows no further.
  if (gained > 0 && line_cells + gained > LINE_CELL_CAP) {
    announce(MSG_LINE_FULL);
    return 1;
  }
  int from = cursor_offset();
  bool breaks = brk == CHAR_CR || brk == CHAR_LF;
  int kind = breaks ? STEP_BREAK : STEP_TYPING;
  if (change_document(from, from + replaced, bytes, n, kind, MARKS_FOLLOW, from + n) != 0) return 1;
  if (brk == CHAR_CR) announce(line_no == 0 ? MSG_NEW_PAGE_LINE : MSG_NEW_LINE);
  if (brk == CHAR_LF) announce(MSG_PAGE_BREAK_TYPED);
  return 0;
}

namespace {

// The cells a pattern may hold: the line width, and never above 63.
int pattern_cell_limit() {
  int limit = settings.cells_per_line;
  if (limit <= 0 || limit > PATTERN_CELL_CAP) limit = PATTERN_CELL_CAP;
  return limit;
}

// The pattern is full: says how many cells it holds here.
void pattern_full(int limit) {
  show_formatted(MSG_PATTERN_FULL, limit);
  message_pending = 1;
}

}  // namespace

int insert_in_pattern() {
  int limit = pattern_cell_limit();
  bool adds = entered_cell.code[0] != 0 || pending_break == ' ';
  if (adds && cursor_col >= limit) {
    forget_typed();
    pattern_full(limit);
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
      pattern_full(limit);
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
  line_cells = count_cells(line_buffer);
  forget_typed();
  return 0;
}

namespace {

// Ctrl+Del: the current line goes and the next one becomes current.
int delete_whole_line() {
  if (pattern_editor()) {
    search_pattern[0] = 0;
    line_buffer[0] = 0;
    cursor_col = 0;
    line_cells = 0;
    return 0;
  }
  StoreLine l = line_at(line_start);
  if (l.next == l.start) return 1;  // the empty last line
  if (change_document(line_start, static_cast<int32_t>(l.next), "", 0, STEP_DELETE_LINE, MARKS_WHOLE_LINE,
                    line_start) != 0) {
    return 1;
  }
  if (settings.announce_edits == 1) show_message(MSG_LINE_DELETED);
  return 0;
}

// Del on a break: the next line is joined onto this one, unless the joined
// line would grow beyond the cells a line may hold.
int join_next_line(const CursorUnit& unit) {
  if (joined_line_too_long()) {
    announce(MSG_LINE_FULL);
    return 1;
  }
  int from = cursor_offset();
  if (change_document(from, from + unit.bytes, "", 0, STEP_DELETE, MARKS_JOIN, from) != 0) return 1;
  show_message(unit.first == '\f' ? MSG_PAGE_BREAK_DELETED : MSG_LINE_BREAK_DELETED);
  return 0;
}

}  // namespace

int delete_in_line(uint8_t key) {
  // The search pattern is not the document: it may be edited in read-only mode.
  if (read_only && !pattern_editor()) return 1;
  message_pending = 1;
  if (key == SCAN_CTRL_DEL) return delete_whole_line();
  int d = 2 * cursor_col;
  CursorUnit unit = unit_under_cursor();
  if (unit.bytes == 0) return 1;
  if (pattern_editor()) {
    if (!is_cell_char(unit.first)) return 1;
    cell_to_text(unit.first);
    memmove(line_buffer + d, line_buffer + d + unit.bytes, strlen(line_buffer + d + unit.bytes) + 1);
    line_cells = count_cells(line_buffer);
    snprintf(search_pattern, SEARCH_PATTERN_CAP, "%s", line_buffer);
  } else if (unit.is_break) {
    return join_next_line(unit);
  } else {
    if (is_cell_char(unit.first)) cell_to_text(unit.first);
    int from = cursor_offset();
    if (change_document(from, from + unit.bytes, "", 0, STEP_DELETE, MARKS_FOLLOW, from) != 0) return 1;
  }
  if (settings.announce_edits == 1 && is_cell_char(unit.first)) show_formatted(MSG_CELL_DELETED_INPUT, cell_form);
  return 0;
}

bool joined_line_too_long() {
  StoreLine l = line_at(line_start);
  if (l.end_kind == STORE_LINE_END_NONE) return false;
  StoreLine next = line_at(static_cast<int32_t>(l.next));
  return next.cells > 0 && cursor_col + next.cells > LINE_CELL_CAP;
}

void load_line() { publish_position(); }

bool write_line_back() { return true; }

int move_line_down() {
  if (line_end_kind == LINE_END_NONE) {
    announce(MSG_LAST_LINE_INPUT);
    return 1;
  }
  go_line(static_cast<int32_t>(line_at(line_start).next), cursor_col);
  return 0;
}

void move_line_up() {
  if (line_start <= BODY_START) {
    set_column(0);
    announce(MSG_FIRST_LINE);
  } else if (cursor_col < 0) {
    // Left at the start of the line: after the last cell of the one before.
    cursor_col = 0;
    (void)previous_line();
    go_line(line_start, line_cells);
  } else {
    (void)previous_line();
    set_column(0);
  }
}

int cell_entry_check() {
  if (!pattern_editor()) {
    int code = position_check();
    if (code != 0) return 10 + code;
  }
  if (cursor_col < 0 || cursor_col > line_cells) return 4;
  if (static_cast<int>(strnlen(search_pattern, SEARCH_PATTERN_CAP)) > 2 * PATTERN_CELL_CAP) return 5;
  return 0;
}

void check_between_commands(bool in_cell_entry) {
#ifdef ZODI_CHECK_INVARIANTS
  int code = in_cell_entry ? cell_entry_check() : position_check();
  if (code == 0) return;
  console_in_restore();
  std::fprintf(stderr, "zodi: %s: invariant %d broken\n", in_cell_entry ? "cell entry" : "main screen", code);
  std::abort();
#else
  (void)in_cell_entry;
#endif
}
