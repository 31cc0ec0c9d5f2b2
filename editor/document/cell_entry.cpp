// Cell entry: the screen's command loop (see cell_entry.h).
#include "editor/document/cell_entry.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/display/screen_writer.h"
#include "editor/document/line_edit.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

// The screen cursor on the current cell, in the window row 3 shows.
static void print_cursor_position() { screen_print("\x1b[3;%dH", screen_column(cursor_col)); }

// The cursor column the screen has set goes to the document's position (the
// pattern editor's cursor is the pattern's own).
static void keep_column() {
  if (!pattern_editor()) set_column(cursor_col);
}

uint8_t cursor_key(uint8_t key) {
  char unit = line_buffer[2 * cursor_col];
  // Right on the line's end goes to the next line's start; on the last
  // line (whose end may be a lone CR) the cursor stays.
  if (key == SCAN_RIGHT && (unit == '\r' || unit == '\f' || unit == '\n')) {
    if (line_end_kind == LINE_END_NONE) return 0;
    cursor_col = 0;
    return SCAN_DOWN;
  }
  if (key == SCAN_LEFT && cursor_col == 0) {
    // In the pattern editor there is no line before: the cursor stays.
    if (pattern_editor()) return SCAN_LEFT;
    cursor_col = -1;
    return SCAN_UP;
  }
  if (key == SCAN_LEFT) --cursor_col;
  if (key == SCAN_RIGHT && is_cell_char(unit)) ++cursor_col;
  if (key == SCAN_HOME) cursor_col = 0;
  if (key == SCAN_END) cursor_col = count_cells(line_buffer);
  keep_column();
  refresh_braille(cursor_col);
  print_cursor_position();
  place_cursor(cursor_col);
  return key;
}

void adjust_chord_timeout(uint8_t key) {
  // In 64 bits, and held within the 32-bit range: a time-out near its
  // largest value is moved without overflowing.
  int64_t scale = settings.timeout_scale;
  int64_t step = scale > 0 ? ((settings.chord_timeout / 100) / scale) * scale : 0;
  if (step == 0) step = scale;
  if (step == 0) step = 1;
  int64_t value = static_cast<int64_t>(settings.chord_timeout) + (key == SCAN_PGUP ? -step : step);
  if (value > INT32_MAX) value = INT32_MAX;
  settings.chord_timeout = value < 0 ? 0 : static_cast<int32_t>(value);
  show_status(STATUS_TIMEOUT);
}

// --- the screen --------------------------------------------------------------

// Loads (in cell entry) and shows the current line.
static void start_line() {
  if (ProgramMode == MODE_INPUT) load_line();
  line_cells = count_cells(line_buffer);
  show_line(3, 0);
  if (ProgramMode == MODE_INPUT) place_cursor(cursor_col);
  if (line_cells > settings.cells_per_line) announce(MSG_LINE_TOO_LONG);
}

// What a command of the loop leads to.
enum : int { LOOP_NEXT = 0, LOOP_LEAVE = 1, LOOP_GO_ON = 2 };

// Puts the typed cell and break into the line (or the pattern) and shows
// it. LOOP_NEXT when the pattern editor has nothing more to do.
static int put_typed(uint8_t command) {
  if (entered_cell.code[0] == 0 && pending_break == 0) return LOOP_GO_ON;
  if (!pattern_editor()) {
    if (insert_in_line() == 0) {
      show_line(3, cursor_col - 1);
      place_cursor(cursor_col);
      refresh_braille(cursor_col);
    }
    return LOOP_GO_ON;
  }
  insert_in_pattern();
  show_line(3, 0);
  // A key that completed the chord still acts (Tab, Up, Down, ...).
  if (ext_key == 0 && (command == 0 || command == '.')) return LOOP_NEXT;
  return LOOP_GO_ON;
}

// The commands that stay in the line: deletions, the chord time-out, help,
// the position report, word and cursor moves.
static int line_command(uint8_t command) {
  bool pattern = pattern_editor();
  if (ext_key == SCAN_DEL || ext_key == SCAN_CTRL_DEL || command == CHAR_BACKSPACE) {
    if (delete_in_line(command == CHAR_BACKSPACE ? static_cast<uint8_t>(CHAR_BACKSPACE) : ext_key) == 0) {
      show_line(3, cursor_col);
      print_cursor_position();
    }
  } else if (ext_key == SCAN_PGUP || ext_key == SCAN_PGDN) {
    adjust_chord_timeout(ext_key);
  } else if (ext_key == SCAN_CTRL_PGUP || ext_key == SCAN_CTRL_PGDN) {
    pending_key = 'A';  // the settings screen opens at the chord time-out
    ProgramMode = MODE_SETTINGS;
  } else if (command == 'H' || ext_key == SCAN_F1) {
    help_request = 1;
    return LOOP_LEAVE;
  } else if (command == '/' && !pattern) {
    show_status(STATUS_POSITION);
    return LOOP_NEXT;
  } else if (ext_key == SCAN_CTRL_LEFT || ext_key == SCAN_CTRL_RIGHT) {
    move_word(line_buffer, cursor_col, ext_key == SCAN_CTRL_LEFT ? WORD_LEFT : WORD_RIGHT);
    keep_column();
    place_cursor(cursor_col);
    refresh_braille(cursor_col);
  } else if (ext_key == SCAN_LEFT || ext_key == SCAN_RIGHT || ext_key == SCAN_HOME || ext_key == SCAN_END) {
    ext_key = cursor_key(ext_key);
  } else if (ext_key == SCAN_CTRL_HOME || ext_key == SCAN_CTRL_END) {
    line_cells = count_cells(line_buffer);
    if (!pattern && line_cells > settings.cells_per_line) {
      set_column(settings.cells_per_line);
      show_line(3, cursor_col);
      place_cursor(cursor_col);
    }
  }
  return LOOP_GO_ON;
}

// One command read by read_cell, acted on. LOOP_LEAVE ends the loop.
static int do_command(uint8_t command) {
  bool pattern = pattern_editor();
  int next = put_typed(command);
  if (next != LOOP_GO_ON) return next;
  if (settings.cells_per_line > 0 && cursor_col > settings.cells_per_line) announce(MSG_LINE_TOO_LONG);
  if (command == '-') {
    command = 0;
    ext_key = SCAN_DEL;
  }
  next = line_command(command);
  if (next != LOOP_GO_ON) return next;
  bool moved_down = false;
  if (ext_key == SCAN_UP) {
    if (pattern) ext_key = SCAN_CTRL_UP;  // the pattern editor searches backward
    return LOOP_LEAVE;
  }
  if (ext_key == SCAN_DOWN) {
    if (pattern) {
      ext_key = SCAN_CTRL_DOWN;  // and forward
      return LOOP_LEAVE;
    }
    moved_down = move_line_down() == 0;
  }
  if ((command == CHAR_UNDO || command == CHAR_REDO) && !pattern) {
    if (read_only) {
      announce(MSG_READ_ONLY);
    } else if ((command == CHAR_UNDO ? undo_change() : redo_change()) == 0) {
      moved_down = true;  // the line is shown again, with the cursor where the change was
    }
  }
  if (command == '*' || moved_down) {
    show_line(3, 0);
    print_cursor_position();
  }
  if (command == CHAR_TAB) ProgramMode = MODE_EDIT;
  if (pattern) return ProgramMode == MODE_SEARCH ? LOOP_NEXT : LOOP_LEAVE;
  return ProgramMode == MODE_INPUT ? LOOP_NEXT : LOOP_LEAVE;
}

static void command_loop() {
  for (;;) {
    check_between_commands(true);
    uint8_t command = read_cell();
    if (device_event.group == DEVICE_GROUP_ROUTING) {
      keep_column();
      place_cursor(cursor_col);
      device_event = {};
      continue;
    }
    device_event = {};
    if (message_pending == 1) {
      message_pending = 0;
      show_message(MSG_MESSAGE_RESET);
    }
    if (do_command(command) == LOOP_LEAVE) return;
  }
}

// Leaves the position at the cursor, so that the screen that runs next
// finds the line and the column there.
static void leave_at_cursor() {
  if (cursor_col < 0) cursor_col = 0;
  set_column(cursor_col);
  note_leaving(1);
}

void cell_entry_screen() {
  entered_cell = {};
  pending_break = 0;
  clear_lines(3, 22);
  bool pattern = search_entry == 1;
  if (pattern) {
    ProgramMode = MODE_SEARCH;
    snprintf(line_buffer, LINE_BUFFER_CAP, "%s", search_pattern);
    cursor_col = 0;
  }
  if (prev_mode < 0) {
    show_message(MSG_INPUT_BACK);
    prev_mode = ProgramMode;
  } else {
    show_message(ProgramMode);
  }
  start_line();
  for (;;) {
    command_loop();
    if (pattern) {
      // The current line and the cursor come back as the document has them.
      if (ProgramMode != MODE_SEARCH) search_entry = 0;
      publish_position();
      return;
    }
    if (!write_line_back()) {
      // Nothing may leave cell entry while its line is not in the working
      // copy: the screen stays, with its line, until the write succeeds.
      ProgramMode = MODE_INPUT;
      help_request = 0;
      continue;
    }
    if (ext_key != SCAN_UP || ProgramMode != MODE_INPUT || help_request) {
      leave_at_cursor();
      return;
    }
    move_line_up();
    start_line();
  }
}
