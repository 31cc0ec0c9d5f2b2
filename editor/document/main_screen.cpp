// The main edit screen: reading the line, the command table, and the three
// edits made here (put_unit, delete_unit, copy_block).
#include "editor/document/main_screen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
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
  const char* bytes = unit == CHAR_CR ? "\r\n" : unit == CHAR_LF ? "\f " : "  ";
  // A blank over a half cell takes its one byte, never the line end after it.
  int replaced = overwrite ? unit_under_cursor().bytes : 0;
  if (change_document(offset, offset + replaced, bytes, 2, STEP_BREAK, MARKS_FOLLOW, offset + 2) != 0) {
    return 1;
  }
  if (unit == CHAR_CR) {
    show_message(line_no == 0 ? MSG_NEW_PAGE_LINE : MSG_NEW_LINE);
  } else if (unit == CHAR_LF) {
    show_message(MSG_PAGE_BREAK_TYPED);
  } else {
    show_message(MSG_CELL_TYPED);
  }
  prev_mode = -1;
  message_pending = 1;
  return 0;
}

int delete_unit(int32_t offset, int kind) {
  if (read_only || kind == 0) return 1;
  bool whole = kind == DELETE_WHOLE_LINE;
  CursorUnit unit = unit_under_cursor();
  if (!whole && unit.is_break && joined_line_too_long()) {
    announce(MSG_LINE_FULL);
    return 1;
  }
  int32_t end = offset + unit.bytes;
  if (whole) {
    end = static_cast<int32_t>(line_at(line_start).next);
    if (end == line_start) return 1;  // the empty last line
  }
  char form[CELL_FORM_CAP] = {0, 0, 0};
  if (is_cell_char(static_cast<char>(kind))) {
    cell_to_text(static_cast<char>(kind));
    memcpy(form, cell_form, CELL_FORM_CAP);
  }
  // A deletion on a line of the marked block clears the block.
  int marks = (whole ? MARKS_WHOLE_LINE : unit.is_break ? MARKS_JOIN : MARKS_FOLLOW) | MARKS_CLEAR_BLOCK;
  int step = whole ? STEP_DELETE_LINE : STEP_DELETE;
  if (change_document(offset, end, "", 0, step, marks, offset) != 0) return 1;
  if (settings.announce_edits == 0) return 0;
  if (whole) {
    show_message(MSG_LINE_DELETED);
  } else if (unit.first == '\f') {
    show_message(MSG_PAGE_BREAK_DELETED);
  } else if (unit.is_break) {
    show_message(MSG_LINE_BREAK_DELETED);
  } else if (form[0] != 0) {
    show_formatted(MSG_CELL_DELETED_EDIT, form);
  }
  message_pending = 1;
  return 0;
}

void copy_block() {
  if (read_only) {
    announce(MSG_READ_ONLY);
    return;
  }
  int32_t first = block_mark(BLOCK_START);
  int32_t last = block_mark(BLOCK_END);
  if (first < BODY_START || last < BODY_START) return;
  if (last < first) set_block_mark(BLOCK_END, last = first);
  // Every line from the one at the block's start to the one at its end.
  int32_t end = static_cast<int32_t>(line_at(last).next);
  int32_t length = end - first;
  if (length <= 0) return;
  char* block = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
  if (block == nullptr) {
    announce(MSG_WRITE_FAILED);
    return;
  }
  (void)store_read(&work, first, block, length);
  int rc = change_document(line_start, line_start, block, length, STEP_BLOCK_COPY, MARKS_BLOCK_COPY,
                         line_start + 2 * cursor_col);
  std::free(block);
  if (rc == 0) announce(MSG_BLOCK_COPIED);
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
  // The cursor column the commands set is limited to the line as it is read.
  set_column(cursor_col);
  if (line_buffer[0] == 0 && line_end_kind == LINE_END_NONE) auto_advance = 0;  // the end of the document
  if (line_cells > settings.cells_per_line) announce(MSG_LINE_TOO_LONG);
  show_line(3, 0);
}

static void show_the_cursor() {
  refresh_braille(cursor_col);
  if (ext_key != SCAN_UP && ext_key != SCAN_DOWN) place_cursor(cursor_col);
}

// The moves down to the next line's start (Down, Right after the last cell).
static int line_down() {
  (void)next_line();
  return STEP_READ_LINE;
}

// After the command table: the cursor column decides what follows.
static int settle_cursor() {
  if (cursor_col < 0) {
    cursor_col = 0;
    if (previous_line() == 1) {
      announce(MSG_FIRST_LINE);
      return STEP_READ_LINE;
    }
    cursor_col = STORE_SIZE_CAP;  // limited to the line when it is read: after its last cell
    return STEP_READ_LINE;
  }
  if (cursor_col <= line_cells) {
    set_column(cursor_col);
    return STEP_SHOW_CURSOR;
  }
  if (line_end_kind != LINE_END_NONE) {
    go_line(static_cast<int32_t>(line_at(line_start).next), 0);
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
    if (line_end_kind != LINE_END_NONE) return line_down();
    announce(MSG_LAST_LINE);
    auto_advance = 0;
  }
  if (ext_key == SCAN_UP) {
    // Up from a page's first line lands at the start of the line before.
    bool first_of_page = line_no == 0;
    if (previous_line() == 1) {
      announce(MSG_FIRST_LINE);
      return STEP_SHOW_CURSOR;
    }
    if (first_of_page) cursor_col = 0;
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
    go_line(BODY_START, 0);
    return STEP_READ_LINE;
  }
  if (ext_key == SCAN_CTRL_PGDN) {
    go_end();
    return STEP_READ_LINE;
  }
  if (c == CHAR_UNDO || c == CHAR_REDO) {
    if (read_only) {
      announce(MSG_READ_ONLY);
      return STEP_SHOW_CURSOR;
    }
    (void)(c == CHAR_UNDO ? undo_change() : redo_change());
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
  // One wait on the keyboard and the device line together.
  while (both && auto_advance == 0 && !device_byte_waiting() && wait_for_input(-1, nullptr) == 0) {
  }
  *c = apply_device_key(device_read_key());
  if (device_event_arrived()) {
    set_column(cursor_col);  // a routing or panning key may have moved the cursor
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
    if (delete_unit(cursor_offset, under == 0 ? 0 : static_cast<unsigned char>(under)) != 0) return STEP_WAIT;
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
    set_block_mark(BLOCK_START, line_start);
    announce(MSG_BLOCK_START);
  }
  if (c == ')') {
    set_block_mark(BLOCK_END, line_start);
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
  publish_position();
  int step = STEP_READ_LINE;
  while (step != STEP_LEAVE) {
    if (step == STEP_READ_LINE) read_the_line();
    if (step == STEP_READ_LINE || step == STEP_SHOW_CURSOR) show_the_cursor();
    check_between_commands(false);
    step = one_command();
  }
  set_column(cursor_col);
  note_leaving(0);
  auto_advance = 0;
}
