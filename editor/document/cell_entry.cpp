// Cell entry: the chord machine, the edits of the line held in memory and
// the screen's command loop. See cell_entry.h for the layout it keeps.
#include "editor/document/cell_entry.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/document_file.h"
#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/display/cell_forms.h"
#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/display/screen_writer.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/file.h"
#include "serial/serial_driver.h"

uint8_t chord_dots = 0;
uint8_t pending_dots = 0;
LastChord last_chord = {};
TypedCell entered_cell = {};
uint8_t pending_break = 0;
int32_t block_start = BODY_START;
int32_t block_end = BODY_START;
// Where the lines after the current one are (see park_tail).
static bool tail_parked = false;
static int32_t rest_offset = 0;

void reset_cell_entry() {
  chord_dots = 0;
  pending_dots = 0;
  last_chord = {};
  entered_cell = {};
  pending_break = 0;
  block_start = BODY_START;
  block_end = BODY_START;
  tail_parked = false;
  rest_offset = 0;
}

// --- small helpers -----------------------------------------------------------

bool is_cell_char(char c) { return static_cast<unsigned char>(c) >= 0x20; }

// The screen edits the search pattern when it was entered for one: a function
// key read in the middle (F4 while a line is edited, F3 in the pattern) only
// changes ProgramMode, and the screen must then leave with its own buffer
// written back, not go on treating it as the other one.
static bool pattern_editor() { return search_entry == 1; }

static void print_cursor_position() { screen_print("\x1b[3;%dH", 2 * cursor_col + 1); }

void announce(int message) {
  show_message(message);
  message_pending = 1;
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

// --- the key dictionary and the chord machine --------------------------------

uint8_t map_key(uint8_t key) {
  if (key == 0) return 0;
  pending_dots = 0;
  int records = key_dictionary_length / KEY_ENTRY_BYTES;
  if (records > KEY_ENTRIES) records = KEY_ENTRIES;
  for (int i = 0; i < records; ++i) {
    const unsigned char* r = key_dictionary + i * KEY_ENTRY_BYTES;
    if (r[0] == 0) break;
    if (r[0] != key) continue;
    if (r[2] == KEY_KIND_DOTS) {
      pending_dots = r[1];
      return '0';
    }
    return r[1];
  }
  return key;
}

int32_t chord_start(uint8_t dots) {
  int32_t count = 0;
  for (int bit = 0; bit < 8; ++bit) count += (dots >> bit) & 1;
  if (count < 3) count = 3;
  if (count > 6) count = 6;
  return (settings.chord_timeout / 10) * count;
}

static void cell_of_chord(uint8_t dots, TypedCell* out) {
  *out = {};
  CellCode code = {};
  char kana[2] = {0, 0};
  if (cell_from_dots(cell_table(), dots, &code, kana) == 1) {
    out->code[0] = code.first;
    out->code[1] = code.second;
    out->form[0] = kana[0];
    out->form[1] = kana[1];
  }
}

bool device_event_arrived() {
  return device_event.group != 0 || device_event.code != 0 || device_event.extra != 0;
}

int device_keys_on() { return settings.device_on == 1 && settings.device_keys != 0; }

int device_byte_waiting() { return device_keys_on() && serial_rx_count(0) > 0; }

// The chord timer of one read_cell call: polls counted since the chord's
// last new dot, from the head start chord_start gives.
struct ChordTimer {
  int32_t count;
  bool running;  // a chord is in progress: the keyboard is polled, not waited for
};

// How one pass of the polling loop ended.
enum : int { POLL_AGAIN = 0, POLL_DONE = 1 };

// Reads what the two sources have: a device event (*result its character),
// a PC key, or, while a chord is running, one poll without a key (*result
// 0). POLL_AGAIN when nothing was read.
static int poll_sources(const ChordTimer& timer, uint8_t* result, bool* device) {
  // Idle with the device's keys on: poll both sources, so that neither is
  // starved by a blocking read of the other.
  bool both = device_keys_on() != 0;
  if (!timer.running && both && !device_byte_waiting() && !key_waiting()) return POLL_AGAIN;
  *result = apply_device_key(device_read_key());
  *device = device_event_arrived();
  if (*device) {
    if (device_event.group == DEVICE_GROUP_BRAILLE && device_chord != 0) chord_dots = device_chord;
    return POLL_DONE;
  }
  bool take = true;  // idle on the keyboard alone: get_key waits for a key
  if (timer.running || both) take = key_waiting() != 0;  // one keyboard poll
  if (!take && !timer.running) return POLL_AGAIN;
  *result = map_key(take ? get_key() : 0);
  if (*result >= 0x1C && *result <= 0x1F) {
    static const uint8_t arrows[4] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
    ext_key = arrows[*result - 0x1C];
  }
  return POLL_DONE;
}

// The time-out and the hold for one key or poll (the time-out on). Returns
// 1 when the chord is complete by time ("." in *result).
static int step_timer(ChordTimer* timer, uint8_t* result) {
  if (chord_dots != 0 && *result == ',') {
    timer->running = false;  // held: the chord waits for the next key
    *result = 0;
    return 0;
  }
  ++timer->count;
  timer->running = true;
  if (timer->count < settings.chord_timeout) return 0;
  if (chord_dots != 0) {
    *result = '.';
    return 1;
  }
  // A time-out without dots completes nothing (it would repeat the last
  // cell unasked); the timer rests until the next key.
  timer->running = false;
  timer->count = 0;
  return 0;
}

// A dot key (its dots in pending_dots). Returns 1 when it completes the
// chord: one of its dots is in the chord already and the time-out is on;
// its dots then start the next chord.
static int add_dots(ChordTimer* timer) {
  if (pending_dots == 0) chord_dots = 0;
  if ((pending_dots & chord_dots) == 0) {
    chord_dots |= pending_dots;
    pending_dots = 0;
    timer->count = chord_start(chord_dots);
    return 0;
  }
  if (settings.chord_timeout > 0) return 1;
  pending_dots = 0;  // with the time-out off a repeated dot is ignored
  return 0;
}

// The chord becomes entered_cell (the last cell again for "." alone), and
// a space, CR or LF becomes pending_break.
static uint8_t finish_chord(uint8_t result) {
  if (result == '.' && chord_dots == 0) {
    chord_dots = last_chord.dots;
    entered_cell = last_chord.cell;
    return '.';
  }
  if (chord_dots != 0) {
    if (chord_dots == last_chord.dots) {
      entered_cell = last_chord.cell;
    } else {
      cell_of_chord(chord_dots, &entered_cell);
      last_chord.dots = chord_dots;
      last_chord.cell = entered_cell;
    }
  }
  if (result == ' ' || result == CHAR_CR || result == CHAR_LF) {
    pending_break = result;
    return 0;
  }
  return result;
}

uint8_t read_cell() {
  ChordTimer timer = {0, false};
  uint8_t result = 0;
  entered_cell = {};
  pending_break = 0;
  ext_key = 0;
  chord_dots = 0;
  if (pending_dots != 0) {
    chord_dots = pending_dots;
    pending_dots = 0;
    timer.running = true;
    // A chord from the device is complete at once.
    if (device_event.group == DEVICE_GROUP_BRAILLE) return finish_chord('.');
  }
  for (;;) {
    bool device = false;
    if (poll_sources(timer, &result, &device) == POLL_AGAIN) continue;
    if (device) break;
    if ((ProgramMode != MODE_INPUT && ProgramMode != MODE_SEARCH) || ext_key != 0) break;
    if (settings.chord_timeout != 0 && step_timer(&timer, &result) == 1) break;
    if (result == '0') {
      if (add_dots(&timer) == 1) {
        result = '.';
        break;
      }
      continue;
    }
    if (result != 0) break;
  }
  return finish_chord(result);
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
    announce(MSG_FILE_NOT_WRITTEN);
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
    announce(MSG_READ_ONLY_REFUSED);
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
    ext_key = KEY_DOWN;  // the entry ends and the search goes forward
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
  if (key == KEY_CTRL_DEL) return delete_whole_line();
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

uint8_t cursor_key(uint8_t key) {
  char unit = line_buffer[2 * cursor_col];
  if (key == KEY_RIGHT && (unit == '\r' || unit == '\f')) {
    cursor_col = 0;
    return KEY_DOWN;
  }
  if (key == KEY_LEFT && cursor_col == 0) {
    // In the pattern editor there is no line before: the cursor stays.
    if (pattern_editor()) return KEY_LEFT;
    cursor_col = -1;
    return KEY_UP;
  }
  if (key == KEY_LEFT) --cursor_col;
  if (key == KEY_RIGHT && is_cell_char(unit)) ++cursor_col;
  if (key == KEY_HOME) cursor_col = 0;
  if (key == KEY_END) cursor_col = static_cast<int16_t>(count_cells(line_buffer));
  refresh_braille(cursor_col);
  print_cursor_position();
  place_cursor(cursor_col);
  return key;
}

void adjust_chord_timeout(uint8_t key) {
  int32_t scale = settings.timeout_scale;
  int32_t step = scale > 0 ? ((settings.chord_timeout / 100) / scale) * scale : 0;
  if (step == 0) step = scale;
  if (step == 0) step = 1;
  int32_t value = settings.chord_timeout + (key == KEY_PGUP ? -step : step);
  settings.chord_timeout = value < 0 ? 0 : value;
  show_status(STATUS_TIMEOUT);
}

// --- the screen --------------------------------------------------------------

// The line at the working copy's position becomes line_buffer; the lines
// after it stay where they are until an edit parks them.
static void load_line() {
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
    announce(MSG_FILE_NOT_WRITTEN);
  }
  return ok;
}

// Writes the current line and the parked lines back into the working copy
// (in read-only mode nothing was changed and nothing is written). false when
// a write failed (a full disk): the working copy is cut back to the line's
// start and the parked lines are parked again, as they were before, so that
// the line in the buffer and everything after it can be written once there
// is room.
static bool write_back() {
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
    show_message(MSG_FILE_NOT_WRITTEN);
    return false;
  }
  truncate_at(scratch_file, 0);
  fseek(work_file, line_start, SEEK_SET);
  return true;
}

// Down: the current line goes to the working copy and the next line comes
// from the scratch file, or, while nothing is parked (always in read-only
// mode), from the working copy itself.
static int move_down() {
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

// Up (after the write-back): to the previous line, at its end when the
// cursor left this line by Left, else at its start.
static void move_up() {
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

// Loads (in cell entry) and shows the current line.
static void start_line() {
  if (ProgramMode == MODE_INPUT) load_line();
  line_cells = static_cast<int16_t>(count_cells(line_buffer));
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
      show_line(3, static_cast<int16_t>(cursor_col - 1));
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
  if (ext_key == KEY_DEL || ext_key == KEY_CTRL_DEL || command == CHAR_BACKSPACE) {
    if (delete_in_line(command == CHAR_BACKSPACE ? static_cast<uint8_t>(CHAR_BACKSPACE) : ext_key) == 0) {
      show_line(3, cursor_col);
      print_cursor_position();
    }
  } else if (ext_key == KEY_PGUP || ext_key == KEY_PGDN) {
    adjust_chord_timeout(ext_key);
  } else if (ext_key == KEY_CTRL_PGUP || ext_key == KEY_CTRL_PGDN) {
    pending_key = 'A';  // the settings screen opens at the chord time-out
    ProgramMode = MODE_SETTINGS;
  } else if (command == 'H' || ext_key == KEY_F1) {
    help_request = 1;
    return LOOP_LEAVE;
  } else if (command == '/' && !pattern) {
    show_status(STATUS_POSITION);
    return LOOP_NEXT;
  } else if (ext_key == KEY_CTRL_LEFT || ext_key == KEY_CTRL_RIGHT) {
    move_word(line_buffer, cursor_col, ext_key == KEY_CTRL_LEFT ? WORD_LEFT : WORD_RIGHT);
    place_cursor(cursor_col);
    refresh_braille(cursor_col);
  } else if (ext_key == KEY_LEFT || ext_key == KEY_RIGHT || ext_key == KEY_HOME || ext_key == KEY_END) {
    ext_key = cursor_key(ext_key);
  } else if (ext_key == KEY_CTRL_HOME || ext_key == KEY_CTRL_END) {
    line_cells = static_cast<int16_t>(count_cells(line_buffer));
    if (!pattern && line_cells > settings.cells_per_line) {
      cursor_col = settings.cells_per_line;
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
    ext_key = KEY_DEL;
  }
  next = line_command(command);
  if (next != LOOP_GO_ON) return next;
  bool moved_down = false;
  if (ext_key == KEY_UP) {
    if (pattern) ext_key = KEY_CTRL_UP;  // the pattern editor searches backward
    return LOOP_LEAVE;
  }
  if (ext_key == KEY_DOWN) {
    if (pattern) {
      ext_key = KEY_CTRL_DOWN;  // and forward
      return LOOP_LEAVE;
    }
    moved_down = move_down() == 0;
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
    uint8_t command = read_cell();
    if (device_event.group == DEVICE_GROUP_ROUTING) {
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

// Leaves the working copy at the cursor, so that the screen that runs next
// finds the line and the column there (find_line_start).
static void leave_at_cursor() {
  if (cursor_col < 0) cursor_col = 0;
  fseek(work_file, line_start + 2 * cursor_col, SEEK_SET);
}

void cell_entry_screen() {
  entered_cell = {};
  pending_break = 0;
  clear_lines(3, 22);
  bool pattern = search_entry == 1;
  int16_t noted_col = cursor_col;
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
      line_buffer[0] = 0;
      line_cells = 0;
      if (ProgramMode != MODE_SEARCH) search_entry = 0;
      cursor_col = noted_col;
      leave_at_cursor();
      return;
    }
    if (!write_back()) {
      // Nothing may leave cell entry while its line is not in the working
      // copy: the screen stays, with its line, until the write succeeds.
      ProgramMode = MODE_INPUT;
      help_request = 0;
      continue;
    }
    if (ext_key != KEY_UP || ProgramMode != MODE_INPUT || help_request) {
      leave_at_cursor();
      return;
    }
    move_up();
    start_line();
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
