// The main edit screen: reading the line, the command table, and the three
// edits made here (put_unit, delete_unit, copy_block).
#include "editor/document/main_screen.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/display/cell_forms.h"
#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/document/chord_machine.h"
#include "editor/document/edit_screen.h"
#include "editor/document/line_edit.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"

int16_t auto_advance = 0;

void reset_main_screen() { auto_advance = 0; }

static int32_t work_position() { return static_cast<int32_t>(ftell(work_file)); }

// One line down in the page count: lines_per_page lines fill a page, a
// page break ends it at once.
static void count_line_down(bool page_break) {
  ++line_no;
  if (line_no >= settings.lines_per_page || page_break) {
    ++page_no;
    line_no = 0;
  }
}

// --- the edits ------------------------------------------------------------------

int put_unit(int32_t offset, uint8_t unit, char at) {
  if (read_only) {
    announce(MSG_READ_ONLY);
    return 1;
  }
  bool overwrite = settings.insert_mode == 0 && is_cell_char(static_cast<char>(unit)) && is_cell_char(at);
  if (!overwrite && unit == ' ' && line_cells >= LINE_CELL_CAP) {
    announce(MSG_LINE_FULL);
    return 1;
  }
  if (overwrite) {
    fseek(work_file, offset, SEEK_SET);
  } else {
    save_tail(offset);
    fseek(work_file, offset, SEEK_SET);
    move_marks_inserted(offset, 2, unit != ' ');
  }
  if (unit == CHAR_CR) {
    fwrite("\r\n", 1, 2, work_file);
    cursor_col = 0;
    count_line_down(false);
    show_message(line_no == 0 ? MSG_NEW_PAGE_LINE : MSG_NEW_LINE);
  } else if (unit == CHAR_LF) {
    fwrite("\f ", 1, 2, work_file);
    ++page_no;
    line_no = 0;
    cursor_col = 0;
    show_message(MSG_PAGE_BREAK_TYPED);
  } else {
    fwrite("  ", 1, 2, work_file);
    ++cursor_col;
    show_message(MSG_CELL_TYPED);
  }
  prev_mode = -1;
  message_pending = 1;
  fflush(work_file);
  int32_t after = work_position();
  restore_tail(-1);
  locate_offset(after);
  return 0;
}

// Cells of the line that starts right after the current one (for a join).
static int next_line_cells() {
  static char next[LINE_BUFFER_CAP];
  fseek(work_file, line_start + static_cast<int32_t>(strlen(line_buffer)), SEEK_SET);
  if (read_line(next, LINE_BUFFER_CAP, work_file) == 0) next[0] = 0;
  fseek(work_file, line_start, SEEK_SET);
  return count_cells(next);
}

int delete_unit(int32_t offset, int kind) {
  if (read_only || kind == 0) return 1;
  bool whole = kind == DELETE_WHOLE_LINE;
  bool joins = kind == CHAR_CR || kind == CHAR_FF;
  if (joins && line_cells + next_line_cells() > LINE_CELL_CAP) {
    announce(MSG_LINE_FULL);
    return 1;
  }
  if (block_start >= BODY_START && line_start >= block_start && line_start <= block_end) {
    block_start = 0;
    block_end = 0;
  }
  int32_t end = offset + 2;
  if (whole) {
    static char line[LINE_BUFFER_CAP];
    fseek(work_file, line_start, SEEK_SET);
    if (read_line(line, LINE_BUFFER_CAP, work_file) == 0) {
      fseek(work_file, line_start, SEEK_SET);
      return 1;
    }
    end = work_position();
  }
  char form[CELL_FORM_CAP] = {0, 0, 0};
  if (is_cell_char(static_cast<char>(kind))) {
    cell_to_text(static_cast<char>(kind));
    memcpy(form, cell_form, CELL_FORM_CAP);
  }
  save_tail(end);
  restore_tail(offset);
  locate_offset(offset);
  if (cursor_col > 0) {
    line_start = offset - 2 * cursor_col;
    fseek(work_file, line_start, SEEK_SET);
  }
  move_marks_deleted(offset, end, joins, whole);
  if (settings.announce_edits == 0) return 0;
  if (whole) {
    show_message(MSG_LINE_DELETED);
  } else if (kind == CHAR_FF) {
    show_message(MSG_PAGE_BREAK_DELETED);
  } else if (kind == CHAR_CR) {
    show_message(MSG_LINE_BREAK_DELETED);
  } else {
    show_formatted(MSG_CELL_DELETED_EDIT, form);
  }
  message_pending = 1;
  return 0;
}

// Appends the bytes of from (from its position to its end) to to. 0, or -1
// on a failed write.
static int copy_rest(FILE* from, FILE* to) {
  static char chunk[16384];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, from)) > 0) {
    if (fwrite(chunk, 1, n, to) != n) return -1;
  }
  return 0;
}

void copy_block() {
  if (read_only) {
    announce(MSG_READ_ONLY);
    return;
  }
  if (block_start < BODY_START || block_end < BODY_START) return;
  if (block_end < block_start) block_end = block_start;
  truncate_at(scratch_file, 0);
  fseek(work_file, block_start, SEEK_SET);
  static char line[LINE_BUFFER_CAP];
  while (read_line(line, LINE_BUFFER_CAP, work_file) > 0) {
    fwrite(line, 1, strlen(line), scratch_file);
    if (work_position() > block_end) break;
  }
  fflush(scratch_file);
  int32_t block_length = static_cast<int32_t>(ftell(scratch_file));
  fseek(work_file, line_start, SEEK_SET);
  int failed = copy_rest(work_file, scratch_file);
  fflush(scratch_file);
  rewind(scratch_file);
  fseek(work_file, line_start, SEEK_SET);
  if (failed == 0) failed = copy_rest(scratch_file, work_file);
  fflush(work_file);
  if (failed != 0) {
    // The scratch file keeps the block and the tail; nothing more is moved.
    fseek(work_file, line_start, SEEK_SET);
    announce(MSG_WRITE_FAILED);
    return;
  }
  truncate_at(scratch_file, 0);
  fseek(work_file, line_start, SEEK_SET);
  if (line_start < block_start && line_start < block_end) {
    block_start += block_length;
    block_end += block_length;
  } else if (line_start > block_start && line_start <= block_end) {
    block_start = 0;
    block_end = 0;
  }
  announce(MSG_BLOCK_COPIED);
}

// --- the screen -----------------------------------------------------------------

uint8_t main_key_map(uint8_t key) {
  switch (key) {
    case ',':
    case '0':
      return CHAR_TAB;
    case '+':
      return ' ';
    case '.':
      locate_offset(-1);
      ProgramMode = MODE_INPUT;
      return 0;
    case '-':
      ext_key = SCAN_DEL;
      return 0;
    case 'F': return '1';
    case 'D': return '2';
    case 'S': return '3';
    case 'J': return '4';
    case 'K': return '5';
    case 'L': return '6';
    default:
      return key;
  }
}

// Where the screen goes after a command.
enum : int {
  STEP_READ_LINE = 0,    // read the line at the working copy's position, then show the cursor
  STEP_SHOW_CURSOR = 1,  // show the cursor, then wait for a command
  STEP_WAIT = 2,         // wait for the next command at once
  STEP_LEAVE = 3,        // back to the mode loop
  STEP_GO_ON = 4,        // go on with the next tests of the command table
};

static void read_the_line() {
  line_end_kind = LINE_END_NONE;
  line_start = work_position();
  if (read_line(line_buffer, LINE_BUFFER_CAP, work_file) > 0) {
    if (strchr(line_buffer, '\n') != nullptr) {
      line_end_kind = LINE_END_LINE;
    } else if (strchr(line_buffer, '\f') != nullptr) {
      line_end_kind = LINE_END_PAGE;
    }
  } else {
    line_buffer[0] = 0;
    auto_advance = 0;
  }
  line_cells = static_cast<int16_t>(count_cells(line_buffer));
  if (cursor_col > line_cells) cursor_col = line_cells;
  if (cursor_col < 0) cursor_col = 0;
  fseek(work_file, line_start, SEEK_SET);
  if (line_cells > settings.cells_per_line) announce(MSG_LINE_TOO_LONG);
  show_line(3, 0);
}

static void show_the_cursor() {
  refresh_braille(cursor_col);
  if (ext_key != SCAN_UP && ext_key != SCAN_DOWN) place_cursor(cursor_col);
}

// The moves down to the next line's start (Down, Right after the last cell).
static int next_line() {
  read_line(line_buffer, LINE_BUFFER_CAP, work_file);
  count_line_down(line_end_kind == LINE_END_PAGE);
  return STEP_READ_LINE;
}

// After the command table: the cursor column decides what follows.
static int settle_cursor() {
  if (cursor_col < 0) {
    if (previous_line_start(line_start) == 1) {
      announce(MSG_FIRST_LINE);
      cursor_col = 0;
      return STEP_READ_LINE;
    }
    int32_t previous = work_position();
    locate_offset(previous);
    line_start = previous;
    cursor_col = LINE_CELL_CAP;  // limited to the line when it is read: after its last cell
    return STEP_READ_LINE;
  }
  if (cursor_col <= line_cells) return STEP_SHOW_CURSOR;
  if (line_end_kind != LINE_END_NONE) {
    next_line();
    line_end_kind = LINE_END_NONE;
    cursor_col = 0;
    return STEP_READ_LINE;
  }
  cursor_col = line_cells;
  announce(MSG_LAST_LINE);
  return STEP_SHOW_CURSOR;
}

// The moves of the table (after the edits and the mode changes).
static int move_command(uint8_t c) {
  if (c == '*') return STEP_READ_LINE;
  if (ext_key == SCAN_DOWN) {
    if (line_end_kind != LINE_END_NONE) return next_line();
    announce(MSG_LAST_LINE);
    auto_advance = 0;
  }
  if (ext_key == SCAN_UP) {
    if (previous_line_start(line_start) == 1) {
      announce(MSG_FIRST_LINE);
      return STEP_SHOW_CURSOR;
    }
    if (--line_no < 0) locate_offset(work_position());
    return STEP_READ_LINE;
  }
  if (ext_key == SCAN_PGUP) {
    page_up();
    return STEP_READ_LINE;
  }
  if (ext_key == SCAN_PGDN) {
    if (line_end_kind != LINE_END_NONE) {
      page_down();
      return STEP_READ_LINE;
    }
    announce(MSG_LAST_LINE);
  }
  if (c == '/') show_status(STATUS_POSITION);
  if (ext_key == SCAN_CTRL_PGUP) {
    fseek(work_file, BODY_START, SEEK_SET);
    page_no = 0;
    line_no = 0;
    cursor_col = 0;
    return STEP_READ_LINE;
  }
  if (ext_key == SCAN_CTRL_PGDN) {
    locate_offset(-1);
    line_start = work_position() - 2 * cursor_col;
    if (cursor_col > 0) fseek(work_file, line_start, SEEK_SET);
    return STEP_READ_LINE;
  }
  if (c == 'C') {
    copy_block();
    return STEP_READ_LINE;
  }
  if (c == '_') {
    show_page();
    return STEP_READ_LINE;
  }
  if (ext_key == SCAN_LEFT) --cursor_col;
  if (ext_key == SCAN_RIGHT) ++cursor_col;
  if (ext_key == SCAN_HOME) cursor_col = 0;
  if (ext_key == SCAN_END) cursor_col = line_cells;
  if (ext_key == SCAN_CTRL_LEFT) move_word(line_buffer, cursor_col, WORD_LEFT);
  if (ext_key == SCAN_CTRL_RIGHT) move_word(line_buffer, cursor_col, WORD_RIGHT);
  return settle_cursor();
}

// Waits for a command from the device or the PC keyboard and maps it:
// STEP_GO_ON with *c the command (0 when only an extended key or the
// automatic advance acts), or the step to take at once.
static int read_command(uint8_t* c) {
  bool both = device_keys_on() != 0;
  while (both && auto_advance == 0 && !device_byte_waiting() && !key_waiting()) {
  }
  *c = apply_device_key(device_read_key());
  if (device_event_arrived()) {
    if (device_event.group == DEVICE_GROUP_BRAILLE && *c == 0 && device_chord != 0) {
      pending_dots = device_chord;  // a chord from the device starts cell entry with its dots
      *c = CHAR_TAB;
    } else if (device_event.group == DEVICE_GROUP_ROUTING) {
      return STEP_SHOW_CURSOR;
    }
  } else if (auto_advance == 0 || key_waiting()) {
    // With the device's keys on, only a waiting key is read, so that a
    // device packet that carried no key does not block the screen.
    if (both && !key_waiting()) return STEP_WAIT;
    *c = static_cast<uint8_t>(toupper(get_key()));
  }
  if (message_pending == 1) {
    message_pending = 0;
    show_message(MSG_MESSAGE_RESET);
  }
  *c = main_key_map(*c);
  if (*c == 'X') {
    auto_advance = static_cast<int16_t>(1 - auto_advance);
    *c = 0;
  }
  if (auto_advance == 1) {
    if (settings.advance_seconds > 0) wait_seconds(settings.advance_seconds);
    if (ext_key == 0) ext_key = SCAN_DOWN;
  }
  return STEP_GO_ON;
}

// The dot keys and the edits: each hands over to cell entry (*c becomes
// Tab). STEP_WAIT when Del found nothing to delete.
static int edit_command(uint8_t* c) {
  int32_t cursor_offset = line_start + 2 * cursor_col;
  char under = line_buffer[2 * cursor_col];
  if (*c >= '1' && *c <= '9') {
    map_key(*c);
    *c = CHAR_TAB;
  }
  if (*c == CHAR_CR || *c == CHAR_LF || *c == ' ') *c = put_unit(cursor_offset, *c, under) == 0 ? CHAR_TAB : 0;
  if (ext_key == SCAN_CTRL_DEL && delete_unit(line_start, DELETE_WHOLE_LINE) == 0) {
    prev_mode = -1;
    *c = CHAR_TAB;
  }
  if (ext_key == SCAN_DEL) {
    if (delete_unit(cursor_offset, static_cast<unsigned char>(under)) != 0) return STEP_WAIT;
    prev_mode = -1;
    *c = CHAR_TAB;
  }
  if (*c == CHAR_TAB) ProgramMode = MODE_INPUT;
  return STEP_GO_ON;
}

// Waits for one command and acts on it.
static int one_command() {
  uint8_t c = 0;
  int step = read_command(&c);
  if (step == STEP_GO_ON) step = edit_command(&c);
  if (step != STEP_GO_ON) return step;
  if (c == '(') {
    block_start = line_start;
    announce(MSG_BLOCK_START);
  }
  if (c == ')') {
    block_end = line_start;
    announce(MSG_BLOCK_END);
  }
  const char* marks = "[]{}";
  if (c != 0 && strchr(marks, c) != nullptr) {
    goto_bookmark(static_cast<int>(strchr(marks, c) - marks));
    return STEP_READ_LINE;
  }
  if (ext_key == SCAN_CTRL_UP || ext_key == SCAN_CTRL_DOWN) {
    ProgramMode = MODE_SEARCH;
    search_entry = 1;
  }
  if (ProgramMode != MODE_EDIT) return STEP_LEAVE;
  if (c == 'H' || ext_key == SCAN_F1) {
    help_request = 1;
    return STEP_LEAVE;
  }
  if (c == 'M') {
    compact_display = static_cast<int16_t>(1 - compact_display);
    announce(compact_display ? MSG_COMPACT_ON : MSG_COMPACT_OFF);
    return STEP_READ_LINE;
  }
  if ((ext_key == SCAN_CTRL_HOME || ext_key == SCAN_CTRL_END) && line_cells > settings.cells_per_line) {
    cursor_col = settings.cells_per_line;
    return STEP_READ_LINE;
  }
  return move_command(c);
}

void main_edit_screen() {
  show_message(prev_mode < 0 ? static_cast<int>(MSG_EDIT_BACK) : ProgramMode);
  prev_mode = ProgramMode;
  clear_lines(3, 22);
  message_pending = 1;
  find_line_start();
  int step = STEP_READ_LINE;
  while (step != STEP_LEAVE) {
    if (step == STEP_READ_LINE) read_the_line();
    if (step == STEP_READ_LINE || step == STEP_SHOW_CURSOR) show_the_cursor();
    step = one_command();
  }
  int16_t noted = cursor_col;
  int32_t position = work_position();
  locate_offset(position);
  line_start = position - 2 * cursor_col;
  cursor_col = noted;
  auto_advance = 0;
}
