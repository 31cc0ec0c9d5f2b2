// Console input: the keyboard in raw mode with terminal key sequences turned
// into DOS key codes (an extended key is 0 followed by its scan code), a
// keyboard-status query that waits about a millisecond, buffered line input
// with echo and erase, and the terminal restored on every way out.
//
// State owned here: the saved terminal modes, the queue of decoded codes,
// the end-of-input and stop flags, the wake pipe.
// Invariants: the terminal is in raw mode only between console_in_open and
// console_in_restore; console_in_restore is safe to call twice and from the
// exit path; signal handlers only set flags. When input is not a terminal
// (a script) its bytes are decoded the same way, and once it has ended (or a
// SIGTERM or SIGHUP has arrived) every read gives Esc.
// Calls: POSIX only.
#pragma once

#include <cstddef>
#include <cstdint>

// DOS scan codes of the extended keys.
enum : uint8_t {
  SCAN_F1 = 0x3B, SCAN_F2 = 0x3C, SCAN_F3 = 0x3D, SCAN_F4 = 0x3E, SCAN_F5 = 0x3F,
  SCAN_F6 = 0x40, SCAN_F7 = 0x41, SCAN_F8 = 0x42, SCAN_F9 = 0x43, SCAN_F10 = 0x44,
  SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49, SCAN_LEFT = 0x4B,
  SCAN_RIGHT = 0x4D, SCAN_END = 0x4F, SCAN_DOWN = 0x50, SCAN_PGDN = 0x51,
  SCAN_INS = 0x52, SCAN_DEL = 0x53, SCAN_CTRL_LEFT = 0x73, SCAN_CTRL_RIGHT = 0x74,
  SCAN_CTRL_END = 0x75, SCAN_CTRL_PGDN = 0x76, SCAN_CTRL_HOME = 0x77,
  SCAN_CTRL_PGUP = 0x84, SCAN_CTRL_UP = 0x8D, SCAN_CTRL_DOWN = 0x91,
  SCAN_CTRL_DEL = 0x93,
};

// Result of decoding the bytes at the front of the input.
struct KeyDecode {
  int consumed;      // bytes used; 0: a sequence has begun and needs more bytes
  int count;         // codes produced (0, 1, or 2 for an extended key)
  uint8_t codes[2];  // the DOS codes
};

// Decodes one key from bytes[0..n). With final set no more bytes will
// follow soon (a pause, or the end of input), so an unfinished sequence is
// decided now: a lone ESC is Esc. Pure: no state, no reading.
KeyDecode decode_key(const uint8_t* bytes, size_t n, int final);

// Puts the terminal into raw mode (when input is a terminal) and installs
// the restore at exit and the SIGTERM/SIGHUP flags. 0, or -1 on failure.
int console_in_open();

// Puts the terminal back as it was; safe to call twice.
void console_in_restore();

// Raw mode off while another program runs on the terminal, and on again.
void console_in_suspend();
void console_in_resume();

// One DOS code, waiting for it (Esc once input has ended or a stop signal
// arrived).
int console_getch();

// 1 when a code is waiting; otherwise waits up to about 1 ms for input (or a
// console_wake) and answers again. Also 1 once input has ended.
int console_kbhit();

// Waits without using the processor until a code is waiting (1; also once
// input has ended or a stop signal arrived), timeout_ms has passed (-1: no
// end) or console_wake was called (both 0).
int console_wait(int timeout_ms);

// 1 once input has ended or a stop signal arrived.
int console_input_ended();

// 1 once SIGTERM or SIGHUP arrived.
int console_stop_requested();

// 1 when standard input is a terminal (someone can press a key), 0 when it
// is a file or a pipe.
int console_is_terminal();

// Work to do while the console waits for a key (the device's display
// catching up): run at every keyboard-status query and at least as often
// as it asks while a key is waited for. It returns the milliseconds after
// which it wants to run again, or -1 when it has nothing left to do.
// nullptr: none.
void console_set_idle(int (*work)());

// Wakes a console_kbhit or console_wait that is waiting (another source,
// such as the serial line, has input). Safe from any thread.
void console_wake();

// Reads a line with echo: printable bytes are added up to cap-1, Backspace
// erases the last character, Enter ends. Esc, or one of the function keys
// F2 to F8, cancels: the line is erased and left empty, and
// CONSOLE_LINE_CANCELLED comes back (console_line_cancel_key tells which
// key). Returns the length, or -1 when input ended before anything was
// typed. The terminal's autowrap is on while the line is typed, so that a
// long line stays readable.
constexpr int CONSOLE_LINE_CANCELLED = -2;
int console_read_line(char* out, int cap);

// The key that cancelled the last line: 27 for Esc, else the scan code of
// the function key (SCAN_F2 to SCAN_F8); 0 when it was not cancelled.
int console_line_cancel_key();

// Waits up to timeout_ms for the terminal's cursor position report
// ("ESC [ row ; col R") and takes it out of the input; keys typed meanwhile
// stay for the next reads. 0 with *row and *col set, or -1 when none came:
// a report that arrives later is then dropped instead of read as keys.
int console_read_cursor_report(int timeout_ms, int* row, int* col);

// Length of the cursor position report at the start of bytes[0..n), 0 when
// they do not start with a whole one. Pure.
int cursor_report_length(const uint8_t* bytes, size_t n, int* row, int* col);

// Where echo goes (default: standard output, unbuffered). The editor sets
// one that flushes its own console output first.
void console_set_echo(void (*echo)(const char* bytes, size_t n));
