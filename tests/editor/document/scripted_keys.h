// A scripted key source for the edit screens' unit tests: keys arrive
// after a given number of keyboard polls, and every poll that finds no key
// is counted, so time-outs are measured in polls, never in time. Also a
// small CellTable and key dictionary, and the editor state put back to its
// start for each test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/app/editor_reset.h"
#include "editor/display/line_display.h"
#include "editor/document/cell_entry.h"
#include "editor/document/position.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"

namespace screens_unit {


// One scripted key: the keyboard polls that pass without a key before it,
// then its bytes (an extended key is 0 and its scan code).
struct ScriptedKey {
  int polls_before;
  std::string bytes;
};

struct Script {
  std::vector<ScriptedKey> keys;
  size_t next = 0;      // key being delivered
  size_t byte = 0;      // byte of that key
  int polls_left = -1;  // polls still to pass before the key (-1: not started)
  long polls = 0;       // every poll that found no key
  long idle_limit = 200000;  // after the script, polls until Esc ends the run
  void (*on_key)() = nullptr;  // called once before each key is read (between commands)
  size_t hooked = SIZE_MAX;    // the key on_key was last called for
};
inline Script script;

// on_key, once for each key: when it is read, or when a wait finds the
// script at its end (on_key may then add the next key).
inline void before_key() {
  if (script.on_key == nullptr || script.hooked == script.next || script.byte != 0) return;
  script.hooked = script.next;
  script.on_key();
}

inline bool at_key() {
  if (script.next >= script.keys.size()) before_key();
  if (script.next >= script.keys.size()) return false;
  if (script.polls_left < 0) script.polls_left = script.keys[script.next].polls_before;
  return true;
}

inline int fake_key_waiting() {
  if (at_key() && (script.byte > 0 || script.polls_left == 0)) return 1;
  ++script.polls;
  if (at_key()) {
    --script.polls_left;
  } else if (--script.idle_limit <= 0) {
    script.keys.push_back({0, "\x1b"});
  }
  return 0;
}

inline int fake_read_key() {
  before_key();
  if (!at_key()) return 0x1b;
  // A blocking read: the polls before the key pass while it waits.
  script.polls_left = 0;
  const std::string& b = script.keys[script.next].bytes;
  int c = static_cast<unsigned char>(b[script.byte++]);
  if (script.byte >= b.size()) {
    ++script.next;
    script.byte = 0;
    script.polls_left = -1;
  }
  return c;
}

inline int fake_read_line(char* out, int) {
  out[0] = 0;
  return -1;
}

inline int fake_input_ended() { return 0; }

// A wait of up to timeout_ms polls: the polls pass one by one until the key
// is due, exactly as many as the same number of keyboard polls would.
inline int fake_wait(int timeout_ms, int* waited_ms) {
  *waited_ms = 0;
  for (;;) {
    if (at_key() && (script.byte > 0 || script.polls_left == 0)) return 1;
    if (timeout_ms >= 0 && *waited_ms >= timeout_ms) return 0;
    if (fake_key_waiting()) return 1;
    ++*waited_ms;
  }
}

inline const KeySource fake_source = {fake_read_key, fake_key_waiting, fake_read_line, fake_input_ended, fake_wait};

// DotByte bits: dot 1 bit 1, dot 2 bit 2, dot 3 bit 3, dots 4-6 bits 5-7.
inline constexpr uint8_t D1 = 0x02, D2 = 0x04, D3 = 0x08, D4 = 0x20;

// A CellTable entry for a six-dot pattern (bit k = dot k+1).
inline void put_cell(int pattern, char c, const char* sjis) {
  unsigned char* e = cell_dictionary + 4 * pattern;
  e[0] = static_cast<unsigned char>(pattern);
  e[1] = static_cast<unsigned char>(c);
  e[2] = static_cast<unsigned char>(sjis[0]);
  e[3] = static_cast<unsigned char>(sjis[1]);
}

// The editor's state at its start, with the scripted keys, a silent screen
// and the small dictionaries: keys 1 to 4 type dots 1 to 4.
inline void start_state() {
  reset_editor();
  ProgramMode = MODE_INPUT;
  script = Script{};
  set_key_source(&fake_source);
  set_screen_writer([](const char*, size_t) {});
  memset(cell_dictionary, 0, sizeof cell_dictionary);
  put_cell(1, 'A', "\x82\xa0");   // dot 1
  put_cell(3, 'B', "\x82\xa2");   // dots 1 2: i
  put_cell(7, 'L', "\x82\xc9");   // dots 1 2 3
  put_cell(9, 'C', "\x82\xa4");   // dots 1 4
  cell_dictionary_length = 256;
  // Keys 1 to 4 type dots 1 to 4; everything else stands for itself.
  const unsigned char keys[] = {'1', D1, 1, '2', D2, 1, '3', D3, 1, '4', D4, 1};
  memset(key_dictionary, 0, sizeof key_dictionary);
  memcpy(key_dictionary, keys, sizeof keys);
  key_dictionary_length = 192;
}

inline void end_state() {
  set_key_source(nullptr);
  set_screen_writer(nullptr);
}

inline void type(std::vector<ScriptedKey> keys) {
  script = Script{};
  script.keys = std::move(keys);
}

}  // namespace screens_unit
