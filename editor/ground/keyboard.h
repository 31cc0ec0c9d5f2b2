// The PC-keyboard helpers every screen uses: get_key (one key, with the
// function keys that switch modes handled here), flush_keyboard,
// wait_seconds, and the lower reads that a few screens need directly
// (a key without mode handling, the keyboard-status query, a typed line).
//
// State owned here: the key source, a table of the console reads, so that
// unit tests can script keys without a terminal (set_key_source).
// Invariants: every console key read by the editor goes through the key
// source; get_key sets ext_key to 0 before each read.
// Calls: platform/console_in, platform/clock (wait_seconds), the shared
// editor state (ProgramMode, ext_key, prev_mode, foreign_run) and
// configuration (insert_mode).
#pragma once

#include <cstdint>

#include "platform/console_in.h"

// The keys as every screen reads them: a plain key is its character code, an
// extended key is 0 with ext_key set to its scan code (SCAN_* of
// platform/console_in: the one set of scan codes). Plain codes with a
// meaning of their own:
enum : uint8_t {
  CHAR_BACKSPACE = 8,
  CHAR_TAB = 9,
  CHAR_LF = 10,      // Ctrl+J (the page break key)
  CHAR_FF = 12,      // the first byte of a page break in a line text
  CHAR_CR = 13,      // Enter
  CHAR_CTRL_Q = 0x11,
  CHAR_ESC = 27,
};

// Where console keys come from. The default reads the terminal through
// platform/console_in; tests install a table of their own.
struct KeySource {
  int (*read_key)();                      // one byte, waits; DOS codes (0 then scan code)
  int (*key_waiting)();                   // 1 when a key is waiting (waits about 1 ms)
  int (*read_line)(char* out, int cap);   // a line with echo and erase; length, -1 at end
  int (*input_ended)();                   // 1 once no more keys can come (reads give Esc)
  // Waits up to timeout_ms (-1: no end) for a key without using the
  // processor: 1 when one is waiting, 0 when the time ran out or another
  // source (the serial line) woke it; *waited_ms gets the time it waited.
  // nullptr: waited for by asking key_waiting, each ask counted as 1 ms.
  int (*wait)(int timeout_ms, int* waited_ms) = nullptr;
};

// Installs a key source (nullptr restores the console).
void set_key_source(const KeySource* source);

// Reads one key: codes of 0x20 and above as they are; an extended key sets
// ext_key to its scan code, applies F2-F8 (mode), F9/F10 (foreign_run), Ins
// (insert_mode), sets prev_mode and returns 0; Esc and Ctrl+Q set
// ProgramMode to 0 and are returned as themselves.
uint8_t get_key();

// With wait_first nonzero waits for one key and discards it; then discards
// every key that is waiting.
void flush_keyboard(int wait_first);

// Waits until the clock in whole seconds is past the start plus seconds, or
// until a key is waiting (left for the next read).
void wait_seconds(int32_t seconds);

// What the editor does while it waits (the working copy's journal): called
// before a wait for a key when none is waiting yet, with 0, and again after
// every long quiet with the seconds waited so far.
void set_idle_hook(void (*hook)(int idle_seconds));

// Waits for a key, input on the serial line (which wakes the wait) or
// timeout_ms (-1: no end), without using the processor. 1 when a key is
// waiting, 0 otherwise (the caller looks at its other sources); *waited_ms
// (may be null) gets the milliseconds waited.
int wait_for_input(int timeout_ms, int* waited_ms);

// The console reads below bypass get_key's mode handling.
int read_console_key();                    // one byte from the console, waits
int key_waiting();                         // keyboard-status query (up to about 1 ms)
// A typed line, at most cap-1 bytes; -1 at the end of input, LINE_CANCELLED
// when Esc or F2-F8 cancelled it (F2-F8 also set ProgramMode as get_key does).
constexpr int LINE_CANCELLED = -2;
int read_console_line(char* out, int cap);
int input_ended();                         // 1 once input has ended (every read gives Esc)
