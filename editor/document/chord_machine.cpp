// The chord machine (see chord_machine.h).
#include "editor/document/chord_machine.h"

#include "common/document_file.h"
#include "editor/device/device_keys.h"
#include "editor/display/messages.h"
#include "editor/document/edit_screen.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"

uint8_t chord_dots = 0;
uint8_t pending_dots = 0;
LastChord last_chord = {};
TypedCell entered_cell = {};
uint8_t pending_break = 0;

void reset_chord_machine() {
  chord_dots = 0;
  pending_dots = 0;
  last_chord = {};
  entered_cell = {};
  pending_break = 0;
}

// The dots of a chord typed key by key, on the status row while it is
// open, so that the typist sees what it holds; gone when it ends.
static bool chord_shown = false;

static void show_open_chord() {
  // A DotByte: bit 0 dot 7, bits 1-3 dots 1-3, bit 4 dot 8, bits 5-7 dots 4-6.
  static const uint8_t dot_bits[8] = {0x02, 0x04, 0x08, 0x20, 0x40, 0x80, 0x01, 0x10};
  char dots[2 * 8];
  int n = 0;
  for (int d = 0; d < 8; ++d) {
    if ((chord_dots & dot_bits[d]) == 0) continue;
    if (n > 0) dots[n++] = ' ';
    dots[n++] = static_cast<char>('1' + d);
  }
  dots[n] = '\0';
  show_formatted(MSG_CHORD_OPEN, dots);
  chord_shown = true;
}

static void clear_open_chord() {
  if (!chord_shown) return;
  show_message(MSG_CHORD_CLOSED);
  chord_shown = false;
}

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

// The chord timer of one read_cell call: polls (milliseconds of waiting)
// counted since the chord's last new dot, from the head start chord_start
// gives.
struct ChordTimer {
  int32_t count;
  bool running;  // a chord is in progress: the wait for a key ends at its time-out
};

// How one pass of the polling loop ended (POLL_AGAIN_COUNTED: nothing read,
// but the time waited counts for the chord).
enum : int { POLL_AGAIN = 0, POLL_DONE = 1, POLL_AGAIN_COUNTED = 2 };

// Reads what the two sources have: a device event (*result its character),
// a PC key, or, while a chord is running, the end of its time-out without a
// key (*result 0). *waited gets the polls waited for it. POLL_AGAIN when
// nothing was read.
static int poll_sources(const ChordTimer& timer, uint8_t* result, bool* device, int32_t* waited) {
  *waited = 0;
  // Idle with the device's keys on: one wait on both sources, so that
  // neither is starved by a blocking read of the other.
  bool both = device_keys_on() != 0;
  if (!timer.running && both && !device_byte_waiting() && wait_for_input(-1, nullptr) == 0) return POLL_AGAIN;
  *result = apply_device_key(device_read_key());
  *device = device_event_arrived();
  if (*device) {
    if (device_event.group == DEVICE_GROUP_BRAILLE && device_chord != 0) chord_dots = device_chord;
    return POLL_DONE;
  }
  bool take = true;  // idle on the keyboard alone: get_key waits for a key
  if (timer.running) {
    // The next key, until the chord completes by time (without the
    // time-out, for as long as it takes); a byte from the device wakes it.
    int timeout = -1;
    if (settings.chord_timeout > 0) {
      int64_t left = static_cast<int64_t>(settings.chord_timeout) - timer.count;
      timeout = left < 1 ? 1 : left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
    }
    int w = 0;
    take = wait_for_input(timeout, &w) == 1;
    *waited = w;
    if (!take && both && device_byte_waiting() && w < timeout) return POLL_AGAIN_COUNTED;
  } else if (both) {
    take = key_waiting() != 0;
  }
  if (!take && !timer.running) return POLL_AGAIN;
  *result = map_key(take ? get_key() : 0);
  if (*result >= 0x1C && *result <= 0x1F) {
    static const uint8_t arrows[4] = {SCAN_UP, SCAN_DOWN, SCAN_LEFT, SCAN_RIGHT};
    ext_key = arrows[*result - 0x1C];
  }
  return POLL_DONE;
}

// The time-out and the hold for one key or the end of a wait (the time-out
// on), after waited polls without a key. Returns 1 when the chord is
// complete by time ("." in *result).
static int step_timer(ChordTimer* timer, uint8_t* result, int32_t waited) {
  if (chord_dots != 0 && *result == ',') {
    timer->running = false;  // held: the chord waits for the next key
    *result = 0;
    return 0;
  }
  // Each poll counts one: those waited without a key, and this one (none
  // when the wait ended without a key: the waited polls were all of it).
  int64_t count = static_cast<int64_t>(timer->count) + waited + (*result != 0 || waited == 0 ? 1 : 0);
  timer->count = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(count);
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
    show_open_chord();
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
    show_open_chord();
  }
  for (;;) {
    bool device = false;
    int32_t waited = 0;
    int polled = poll_sources(timer, &result, &device, &waited);
    if (polled == POLL_AGAIN_COUNTED) {
      int64_t count = static_cast<int64_t>(timer.count) + waited;
      timer.count = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(count);
      continue;
    }
    if (polled == POLL_AGAIN) continue;
    if (device) break;
    if ((ProgramMode != MODE_INPUT && ProgramMode != MODE_SEARCH) || ext_key != 0) break;
    if (settings.chord_timeout != 0 && step_timer(&timer, &result, waited) == 1) break;
    if (result == '0') {
      if (add_dots(&timer) == 1) {
        result = '.';
        break;
      }
      continue;
    }
    if (result != 0) break;
  }
  clear_open_chord();
  return finish_chord(result);
}
