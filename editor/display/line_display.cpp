// The line display (see line_display.h). Sections: buffers and the screen
// writer, the translation steps in their order, the redraw.
#include "editor/display/line_display.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/device/braille_output.h"
#include "editor/display/kanji_dictionary.h"
#include "editor/display/screen_writer.h"
#include "editor/display/terminal_check.h"
#include "editor/ground/configuration.h"
#include "editor/ground/current_line.h"
#include "editor/ground/editor_state.h"

static char initial_display_text[DISPLAY_TEXT_CAP];
static char initial_shown_text[DISPLAY_TEXT_CAP];
char* display_text = initial_display_text;
char* last_shown_text = initial_shown_text;
int32_t display_text_cap = DISPLAY_TEXT_CAP;
int16_t compact_display = 0;
static int32_t shown_window = 0;  // the first cell of the window row 3 shows now

void reset_line_display() {
  std::memset(display_text, 0, static_cast<size_t>(display_text_cap));
  std::memset(last_shown_text, 0, static_cast<size_t>(display_text_cap));
  compact_display = 0;
  shown_window = 0;
}

// A copy of text (cap bytes) in a zeroed room of need bytes, or nullptr.
static char* grown_copy(const char* text, int32_t cap, size_t need) {
  char* room = static_cast<char*>(std::calloc(need, 1));
  if (room != nullptr) std::memcpy(room, text, static_cast<size_t>(cap));
  return room;
}

// Room in both texts for a translated line of need bytes and its NUL. The
// texts keep what they hold (the redraw compares with the last one shown).
static void display_room(size_t need) {
  if (need <= static_cast<size_t>(display_text_cap) || need > INT32_MAX) return;
  size_t cap = static_cast<size_t>(display_text_cap);
  while (cap < need) cap *= 2;
  if (cap > INT32_MAX) cap = INT32_MAX;
  char* text = grown_copy(display_text, display_text_cap, cap);
  char* shown = grown_copy(last_shown_text, display_text_cap, cap);
  if (text == nullptr || shown == nullptr) {
    std::free(text);
    std::free(shown);
    return;
  }
  if (display_text != initial_display_text) std::free(display_text);
  if (last_shown_text != initial_shown_text) std::free(last_shown_text);
  display_text = text;
  last_shown_text = shown;
  display_text_cap = static_cast<int32_t>(cap);
}

// ---- Shift-JIS units the rules write --------------------------------------

struct Unit {
  char b0, b1;
};
constexpr Unit FW_COMMA = {'\x81', '\x43'};        // ，
constexpr Unit FW_PERIOD = {'\x81', '\x44'};       // ．
constexpr Unit FW_COLON = {'\x81', '\x46'};        // ：
constexpr Unit FW_SEMICOLON = {'\x81', '\x47'};    // ；
constexpr Unit FW_APOSTROPHE = {'\x81', '\x66'};   // ’
constexpr Unit FW_OPEN_PAREN = {'\x81', '\x69'};   // （
constexpr Unit FW_CLOSE_PAREN = {'\x81', '\x6A'};  // ）
constexpr Unit FW_CLOSE_BRACE = {'\x81', '\x70'};  // ｝
constexpr Unit FW_OPEN_QUOTE = {'\x81', '\x75'};   // 「
constexpr Unit FW_CLOSE_QUOTE = {'\x81', '\x76'};  // 」
constexpr Unit FW_MINUS = {'\x81', '\x7C'};        // －
constexpr Unit FW_SPACE = {'\x81', '\x40'};        // the full-width space
constexpr Unit MARK_SQUARE = {'\x81', '\xA1'};     // ■
constexpr Unit MARK_DIAMOND = {'\x81', '\x9F'};    // ◆

static Unit capital_of(char x) { return {'\x82', static_cast<char>(x + 0x1F)}; }  // Ａ..Ｚ
static Unit digit_of(char x) { return {'\x82', static_cast<char>(x + 0x0F)}; }    // １..９ for A..I
constexpr Unit FW_ZERO = {'\x82', '\x4F'};                                       // ０

static void set_unit(int cell, Unit u) {
  display_text[2 * cell] = u.b0;
  display_text[2 * cell + 1] = u.b1;
}
static bool unit_is(const char* at, Unit u) { return at[0] == u.b0 && at[1] == u.b1; }

static char first_of(int cell) { return line_buffer[2 * cell]; }
static char second_of(int cell) { return line_buffer[2 * cell + 1]; }
static bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// The first cell at or after from (below n) whose characters are opener and
// a space; -1 when there is none.
static int find_opener(int from, int n, char opener) {
  for (int i = from; i < n; i++) {
    if (first_of(i) == opener && second_of(i) == ' ') return i;
  }
  return -1;
}

// ---- Translation steps ------------------------------------------------------

// Step 4: the CellTable form of every cell; returns the number of cells. A
// cell cut short by the line's NUL is the last one.
static int base_translation() {
  display_room(std::strlen(line_buffer) + 2);
  int n = 0;
  while (2 * (n + 1) + 1 <= display_text_cap && 2 * n + 1 < line_buffer_cap &&
         static_cast<unsigned char>(first_of(n)) >= 0x20) {
    cell_to_text(first_of(n));
    set_unit(n, {cell_form[0], cell_form[1]});
    n++;
    if (second_of(n - 1) == '\0') break;
  }
  display_text[2 * n] = '\0';
  return n;
}

// Step 5: each group of 8-dot cells in the kanji dictionary shows as its
// kanji followed by two spaces for each further cell of the group.
static void kanji_pass(int n) {
  for (int i = 0; i < n;) {
    int k = 0;
    if (static_cast<unsigned char>(second_of(i)) >= '0') k = find_kanji(line_buffer + 2 * i);
    if (k <= 0 || 2 * i + k > 2 * n) {
      i++;
      continue;
    }
    std::memcpy(display_text + 2 * i, kanji_result, static_cast<size_t>(k));
    i += k / 2;
  }
}

// After "; ": capitals A-Z in full width, "," kept; any other cell ends the run.
static void letter_sign_rule(int n) {
  int pos = 0;
  for (;;) {
    int j = find_opener(pos, n, ';');
    if (j < 0) return;
    int i = j + 1;
    while (i < n && second_of(i) == ' ') {
      char c = first_of(i);
      if (is_capital(c)) {
        set_unit(i, capital_of(c));
      } else if (c != ',') {
        break;
      }
      i++;
    }
    if (i >= n) return;
    pos = i;
  }
}

// From "8 " up to "0 ", across lines while foreign_run stays on.
static void quotation_rule(int n) {
  int pos = 0;
  for (;;) {
    int i = pos;
    if (foreign_run == 0) {
      int j = find_opener(pos, n, '8');
      if (j < 0) return;
      i = j + 1;
      foreign_run = 1;
    }
    for (;; i++) {
      if (i >= n || second_of(i) != ' ') return;
      char c = first_of(i);
      if (c == '0') break;
      if (is_capital(c)) set_unit(i, capital_of(c));
      else if (c == '1') set_unit(i, FW_COMMA);
      else if (c == '2') set_unit(i, FW_SEMICOLON);
      else if (c == '3') set_unit(i, FW_COLON);
      else if (c == '4') set_unit(i, FW_PERIOD);
      else if (c == '\'') set_unit(i, FW_APOSTROPHE);
      else if (c == '-') set_unit(i, FW_MINUS);
    }
    set_unit(i, FW_CLOSE_BRACE);
    foreign_run = 0;
    pos = i + 1;
  }
}

// After "# ": A-I the digits 1-9, J the digit 0, "1" the decimal point.
static void number_rule(int n) {
  int pos = 0;
  for (;;) {
    int j = find_opener(pos, n, '#');
    if (j < 0) return;
    int i = j + 1;
    while (i < n && second_of(i) == ' ') {
      char c = first_of(i);
      if (c >= 'A' && c <= 'I') set_unit(i, digit_of(c));
      else if (c == 'J') set_unit(i, FW_ZERO);
      else if (c == '1') set_unit(i, FW_PERIOD);
      else break;
      i++;
    }
    if (i >= n) return;
    pos = i;
  }
}

// The two-byte units that stand in the display text, as a set (one bit per
// unit value): an entry can match only where both its units stand.
static uint64_t units_present[(1 << 16) / 64];
static unsigned unit_value(const void* at) {
  const unsigned char* b = static_cast<const unsigned char*>(at);
  return static_cast<unsigned>(b[0]) << 8 | b[1];
}
static void note_unit(unsigned u) { units_present[u >> 6] |= uint64_t{1} << (u & 63); }
static bool unit_present(unsigned u) { return (units_present[u >> 6] >> (u & 63) & 1) != 0; }

// Each PairTable entry in file order replaces its four bytes wherever they
// stand on a unit boundary. A match across two units would splice half of
// one character into another, so only whole units are compared. An entry
// whose units are not both in the text is passed over at once (the set
// grows by what each replacement writes, so a later entry still sees what
// an earlier one made): a line costs its length plus the table's, not
// their product.
static void pair_replacement(int len) {
  std::memset(units_present, 0, sizeof units_present);
  for (int o = 0; o + 2 <= len; o += 2) note_unit(unit_value(display_text + o));
  const unsigned char* end = cell_dictionary + CELL_DICT_AREA;
  for (const unsigned char* e = cell_dictionary + CELL_TABLE_BYTES; e + 8 <= end && e[0] != 0; e += 8) {
    if (!unit_present(unit_value(e)) || !unit_present(unit_value(e + 2))) continue;
    bool replaced = false;
    for (int o = 0; o + 4 <= len;) {
      if (std::memcmp(display_text + o, e, 4) == 0) {
        std::memcpy(display_text + o, e + 4, 4);
        o += 4;
        replaced = true;
      } else {
        o += 2;
      }
    }
    if (replaced) {
      note_unit(unit_value(e + 4));
      note_unit(unit_value(e + 6));
    }
  }
}

// The 2nd, 4th, ... opening unit of a line becomes its closing unit.
static void pair_brackets(int len, Unit open, Unit close) {
  int count = 0;
  for (int o = 0; o + 2 <= len; o += 2) {
    if (!unit_is(display_text + o, open)) continue;
    if (++count % 2 == 0) {
      display_text[o] = close.b0;
      display_text[o + 1] = close.b1;
    }
  }
}

// 1 when the unit at byte r is a blank cell showing the blank cell's own form
// (the kit shows it as a mark, so that it never looks like padding).
static bool is_blank_cell_unit(int r, Unit blank) {
  return first_of(r / 2) == ' ' && second_of(r / 2) == ' ' && unit_is(display_text + r, blank);
}

// Step 8: blank cells and blank units go, marks become full-width spaces.
static void compact(int len) {
  cell_to_text(' ');
  Unit blank = {cell_form[0], cell_form[1]};
  int w = 0;
  for (int r = 0; r + 2 <= len; r += 2) {
    Unit u = {display_text[r], display_text[r + 1]};
    if (u.b0 == ' ' || is_blank_cell_unit(r, blank)) continue;
    if (unit_is(display_text + r, MARK_SQUARE) || unit_is(display_text + r, MARK_DIAMOND)) u = FW_SPACE;
    display_text[w++] = u.b0;
    display_text[w++] = u.b1;
  }
  display_text[w] = '\0';
}

int translate_line() {
  int n = base_translation();
  if (settings.kanji_lookup != 0) kanji_pass(n);
  int len = 2 * n;
  if (n > 0) {
    if (settings.latin_letters != 0) {
      letter_sign_rule(n);
      quotation_rule(n);
    }
    number_rule(n);
    pair_replacement(len);
    pair_brackets(len, FW_OPEN_PAREN, FW_CLOSE_PAREN);
    pair_brackets(len, FW_OPEN_QUOTE, FW_CLOSE_QUOTE);
  }
  if (compact_display != 0) compact(len);
  return len;
}

// ---- Redraw ----------------------------------------------------------------

constexpr int SCREEN_ROW_COLUMNS = 80;
constexpr int SCREEN_ROW_CELLS = SCREEN_ROW_COLUMNS / 2;
constexpr int WINDOW_STEP_CELLS = SCREEN_ROW_CELLS / 2;


int32_t window_start(int32_t col) {
  if (compact_display != 0 || col < SCREEN_ROW_CELLS) return 0;
  return ((col - SCREEN_ROW_CELLS) / WINDOW_STEP_CELLS + 1) * WINDOW_STEP_CELLS;
}

int32_t shown_window_start() { return shown_window; }

int32_t screen_column(int32_t col) { return 2 * (col - shown_window) + 1; }

static bool is_sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes of text (n bytes) that fill at most columns screen columns, whole
// characters only (Shift-JIS: one column per byte).
static int fitting_bytes(const char* text, int n, int columns) {
  int limit = n < columns ? n : columns;
  int i = 0;
  while (i < limit) {
    int w = is_sjis_lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + w > limit) break;
    i += w;
  }
  return i;
}

void show_line(int16_t row, int32_t start_cell) {
  check_terminal_resized();
  if (start_cell < 0) start_cell = 0;
  refresh_braille(cursor_col);
  if (settings.show_text == 0 && settings.device_on == 1) {
    screen_print("\x1b[s\x1b[%d;1H\x1b[0K\x1b[u", row);
    return;
  }
  int len = translate_line();
  int shown = static_cast<int>(std::strlen(display_text));
  // After compaction the text no longer lines up with the cells: the whole
  // row is drawn again.
  int s = compact_display != 0 ? 0 : 2 * start_cell;
  if (s > shown) s = shown - shown % 2;
  std::memcpy(last_shown_text + s, display_text + s, static_cast<size_t>(shown - s + 1));
  int r = s;
  if (compact_display == 0) {
    for (int p = 0; p < len; p++) {
      if (last_shown_text[p] != display_text[p]) {
        r = p - p % 2;
        break;
      }
    }
  }
  // Row 3, the current line, shows the window of cells that holds the
  // cursor; other rows (the page view) show their lines from the first
  // cell. Nothing runs past the row's last column onto the next row.
  int32_t window = row == CURRENT_LINE_ROW ? window_start(cursor_col) : 0;
  int first = 2 * window < shown ? 2 * window : shown;
  if (row == CURRENT_LINE_ROW) {
    if (window != shown_window) r = first;
    shown_window = window;
  }
  int end = first + fitting_bytes(display_text + first, shown - first, SCREEN_ROW_COLUMNS);
  if (r < first) r = first;
  if (r > end) r = end;
  screen_print("\x1b[%d;%dH\x1b[0K\x1b[s%.*s\x1b[u", row, r - first + 1, end - r, display_text + r);
  std::memcpy(last_shown_text, display_text, static_cast<size_t>(shown + 1));
}
