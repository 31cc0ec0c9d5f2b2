// The PC-keyboard helpers (see keyboard.h).
#include "editor/ground/keyboard.h"

#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "platform/clock.h"
#include "platform/console_in.h"
#include "platform/console_out.h"

namespace {

// What the program printed goes out before the console waits for a key.
// While keys typed ahead are waiting it gathers instead, and goes out in
// one write once the editor has caught up with them (a burst of keys, a
// paste, a key file: the screens draw anew after each key anyway).
void flush_before_waiting() {
  if (console_wait(0) == 0 || console_input_ended()) console_flush();
}

// The console reads.
int console_key() {
  flush_before_waiting();
  return console_getch();
}
int console_waiting() {
  flush_before_waiting();
  return console_kbhit();
}
int console_line(char* out, int cap) {
  console_flush();
  int n = console_read_line(out, cap);
  // A line cancelled by F2 to F8 also goes to that key's screen, as the key
  // does everywhere else.
  if (n == CONSOLE_LINE_CANCELLED) {
    int key = console_line_cancel_key();
    if (key >= SCAN_F2 && key <= SCAN_F8) {
      ext_key = static_cast<uint8_t>(key);
      ProgramMode = static_cast<int16_t>(MODE_EDIT + (key - SCAN_F2));
      prev_mode = ProgramMode;
    }
  }
  return n;
}
int console_waits(int timeout_ms, int* waited_ms) {
  flush_before_waiting();
  int64_t start = clock_milliseconds();
  int r = console_wait(timeout_ms);
  *waited_ms = static_cast<int>(clock_milliseconds() - start);
  return r;
}

static_assert(LINE_CANCELLED == CONSOLE_LINE_CANCELLED, "one value for a cancelled line");

constexpr KeySource console_source = {console_key, console_waiting, console_line, console_input_ended,
                                      console_waits};
const KeySource* source = &console_source;
void (*idle_hook)(int idle_seconds) = nullptr;

// A long quiet, after which the idle hook runs again.
constexpr int QUIET_MS = 30000;

// One wait of the source: its own, or one keyboard poll counted as 1 ms.
int source_wait(int timeout_ms, int* waited_ms) {
  if (source->wait != nullptr) return source->wait(timeout_ms, waited_ms);
  *waited_ms = 0;
  for (;;) {
    if (source->key_waiting()) return 1;
    ++*waited_ms;
    if (timeout_ms >= 0 && *waited_ms >= timeout_ms) return 0;
  }
}

// The mode each of F2 to F8 selects.
int16_t function_key_mode(uint8_t scan) {
  if (scan >= SCAN_F2 && scan <= SCAN_F8) return static_cast<int16_t>(MODE_EDIT + (scan - SCAN_F2));
  return -1;
}

}  // namespace

void set_key_source(const KeySource* s) { source = s ? s : &console_source; }

void set_idle_hook(void (*hook)(int idle_seconds)) { idle_hook = hook; }

int wait_for_input(int timeout_ms, int* waited_ms) {
  int w = 0;
  // A key already there is read at once: no idle work between keys that
  // arrive together.
  int r = source_wait(0, &w);
  int total = w;
  if (r == 1 || timeout_ms == 0) {
    if (waited_ms != nullptr) *waited_ms = total;
    return r;
  }
  if (idle_hook != nullptr) idle_hook(0);
  for (;;) {
    int slice = QUIET_MS;
    if (timeout_ms >= 0 && timeout_ms - total < slice) slice = timeout_ms - total;
    r = source_wait(slice, &w);
    total += w;
    if (r == 1 || (timeout_ms >= 0 && total >= timeout_ms) || w < slice) break;  // a key, the end, a wake
    if (idle_hook != nullptr) idle_hook(total / 1000);
  }
  if (waited_ms != nullptr) *waited_ms = total;
  return r;
}

int read_console_key() { return source->read_key(); }
int key_waiting() { return source->key_waiting(); }
int read_console_line(char* out, int cap) { return source->read_line(out, cap); }
int input_ended() { return source->input_ended(); }

uint8_t get_key() {
  ext_key = 0;
  // A source that can wait is waited on here, so that the idle work runs
  // before the read blocks.
  while (source->wait != nullptr && wait_for_input(-1, nullptr) == 0) {
  }
  int c = source->read_key();
  if (c >= 0x20) return static_cast<uint8_t>(c);
  if (c == 0) {
    ext_key = static_cast<uint8_t>(source->read_key());
    int16_t mode = function_key_mode(ext_key);
    if (mode >= 0) {
      ProgramMode = mode;
    } else if (ext_key == SCAN_F9) {
      foreign_run = 1;
    } else if (ext_key == SCAN_F10) {
      foreign_run = 0;
    } else if (ext_key == SCAN_INS) {
      settings.insert_mode = static_cast<int16_t>(settings.insert_mode + 1);
      if (settings.insert_mode > 1) settings.insert_mode = 0;
    }
    prev_mode = ProgramMode;
    return 0;
  }
  if (c == CHAR_CTRL_Q || c == CHAR_ESC) ProgramMode = MODE_END;
  return static_cast<uint8_t>(c);
}

void flush_keyboard(int wait_first) {
  if (wait_first) {
    if (source->read_key() == 0) source->read_key();
  }
  // At the end of input a key is always "waiting" (Esc): stop there.
  while (!source->input_ended() && source->key_waiting()) source->read_key();
}

void wait_seconds(int32_t seconds) {
  int64_t start = clock_seconds();
  while (clock_seconds() <= start + seconds) {
    // To the next whole second of the clock, or a key.
    int64_t now_ms = clock_milliseconds();
    int to_next = static_cast<int>(1000 - now_ms % 1000);
    if (wait_for_input(to_next, nullptr) == 1) return;
  }
}
