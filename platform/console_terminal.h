// What the terminal itself must tell: how many columns it draws an East
// Asian ambiguous-width character in (■ ◆ ▲ ▼ □ and the like), and its size.
//
// The width is asked once, as careful terminal programs do: one such
// character is written at the start of the row, the cursor position report
// that follows says where the cursor stands after it, and the row is erased
// again. ZODI_AMBIWIDTH=1 or 2 gives the answer instead; nothing is asked
// when the output is Shift-JIS (two columns, as on DOS), when standard
// output is not a terminal (the text then goes out as it is), or when
// standard input is not one (no answer could be read: one column, what most
// terminals draw). A terminal that does not answer within
// TERMINAL_REPORT_WAIT_MS counts one column.
//
// State owned: the flag that the terminal's size has changed (set by the
// SIGWINCH handler, which does nothing else).
// Calls: platform/console_out (the width, the writes), platform/console_in
// (the report), POSIX (isatty, ioctl, sigaction).
#pragma once

constexpr int TERMINAL_REPORT_WAIT_MS = 300;

// The smallest screen the programs' layout fits: 80 columns, 25 rows.
constexpr int TERMINAL_MIN_COLUMNS = 80;
constexpr int TERMINAL_MIN_ROWS = 25;

// What a full-screen program does first, once console input is open: finds
// the ambiguous width, switches autowrap off (a text that reaches the right
// edge stays on its row; on again at exit) and starts watching for size
// changes.
void terminal_start();

// Finds the ambiguous width as above and gives it to console_out; returns
// it (1 or 2). Console input must be open (raw mode) when the terminal is
// asked.
int terminal_find_ambiguous_width();

// The terminal's size: 0 with *rows and *columns set, -1 when standard
// output is not a terminal or does not say.
int terminal_size(int* rows, int* columns);

// 1 when a terminal's size is known and smaller than 80 x 25.
int terminal_too_small(int rows, int columns);

// Starts watching for size changes (SIGWINCH); safe to call twice.
void terminal_watch_size();

// 1 once after each change of the terminal's size since the last call.
int terminal_size_changed();
