// What the terminal must tell (see console_terminal.h).
#include "platform/console_terminal.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console_in.h"
#include "platform/console_out.h"

namespace {

volatile std::sig_atomic_t size_changed = 0;
int watching = 0;

void size_handler(int) { size_changed = 1; }

// ZODI_AMBIWIDTH as 1 or 2; 0 when unset or neither.
int width_from_environment() {
  const char* v = std::getenv("ZODI_AMBIWIDTH");
  if (v == nullptr) return 0;
  if (std::strcmp(v, "1") == 0) return 1;
  if (std::strcmp(v, "2") == 0) return 2;
  return 0;
}

// Writes ■ (U+25A0, ambiguous in every terminal's table) at the start of the
// row and reads where the cursor went; the row is erased after.
int ask_terminal() {
  console_flush();
  static const char probe[] = "\r\xE2\x96\xA0\x1b[6n";  // raw UTF-8: no transcoding
  ssize_t w = write(STDOUT_FILENO, probe, sizeof probe - 1);
  if (w != static_cast<ssize_t>(sizeof probe - 1)) return 1;
  int row = 0, col = 0;
  int answered = console_read_cursor_report(TERMINAL_REPORT_WAIT_MS, &row, &col);
  static const char erase[] = "\r\x1b[K";
  w = write(STDOUT_FILENO, erase, sizeof erase - 1);
  (void)w;
  if (answered != 0) return 1;
  return col - 1 == 2 ? 2 : 1;
}

int find_width() {
  int given = width_from_environment();
  if (given != 0) return given;
  if (console_codeset() == CONSOLE_CODESET_SJIS) return 2;
  if (!isatty(STDOUT_FILENO)) return 2;
  if (!isatty(STDIN_FILENO)) return 1;
  return ask_terminal();
}

}  // namespace

int terminal_find_ambiguous_width() {
  int width = find_width();
  console_set_ambiguous_width(width);
  return width;
}

int terminal_size(int* rows, int* columns) {
  struct winsize ws;
  std::memset(&ws, 0, sizeof ws);
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return -1;
  if (ws.ws_row == 0 || ws.ws_col == 0) return -1;  // a terminal that does not say
  *rows = ws.ws_row;
  *columns = ws.ws_col;
  return 0;
}

int terminal_too_small(int rows, int columns) {
  return rows < TERMINAL_MIN_ROWS || columns < TERMINAL_MIN_COLUMNS;
}

void terminal_watch_size() {
  if (watching) return;
  watching = 1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = size_handler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
}

int terminal_size_changed() {
  if (!size_changed) return 0;
  size_changed = 0;
  return 1;
}

void terminal_start() {
  terminal_find_ambiguous_width();
  if (isatty(STDOUT_FILENO)) console_set_autowrap(0);
  terminal_watch_size();
}
