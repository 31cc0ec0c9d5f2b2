// Console input on a POSIX terminal (see console_in.h).
#include "platform/console_in.h"

#include "platform/clock.h"
#include "platform/console_out.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// ---------------------------------------------------------------- decoder

namespace {

constexpr uint8_t ESC = 0x1B;

KeyDecode plain(int consumed, uint8_t code) { return KeyDecode{consumed, 1, {code, 0}}; }
KeyDecode extended(int consumed, uint8_t scan) { return KeyDecode{consumed, 2, {0, scan}}; }
KeyDecode nothing(int consumed) { return KeyDecode{consumed, 0, {0, 0}}; }

// Final letter of "ESC [ A" / "ESC O A" (and their modified forms).
struct LetterKey {
  char letter;
  uint8_t scan;       // unmodified
  uint8_t ctrl_scan;  // with Ctrl (0: same as unmodified)
};
constexpr LetterKey letter_keys[] = {
    {'A', SCAN_UP, SCAN_CTRL_UP},     {'B', SCAN_DOWN, SCAN_CTRL_DOWN},
    {'C', SCAN_RIGHT, SCAN_CTRL_RIGHT}, {'D', SCAN_LEFT, SCAN_CTRL_LEFT},
    {'H', SCAN_HOME, SCAN_CTRL_HOME}, {'F', SCAN_END, SCAN_CTRL_END},
    {'P', SCAN_F1, 0}, {'Q', SCAN_F2, 0}, {'R', SCAN_F3, 0}, {'S', SCAN_F4, 0},
};

// Number of "ESC [ n ~".
struct TildeKey {
  int number;
  uint8_t scan;
  uint8_t ctrl_scan;
};
constexpr TildeKey tilde_keys[] = {
    {1, SCAN_HOME, SCAN_CTRL_HOME}, {2, SCAN_INS, 0},  {3, SCAN_DEL, SCAN_CTRL_DEL},
    {4, SCAN_END, SCAN_CTRL_END},   {5, SCAN_PGUP, SCAN_CTRL_PGUP},
    {6, SCAN_PGDN, SCAN_CTRL_PGDN}, {7, SCAN_HOME, SCAN_CTRL_HOME},
    {8, SCAN_END, SCAN_CTRL_END},   {11, SCAN_F1, 0}, {12, SCAN_F2, 0},
    {13, SCAN_F3, 0}, {14, SCAN_F4, 0}, {15, SCAN_F5, 0}, {17, SCAN_F6, 0},
    {18, SCAN_F7, 0}, {19, SCAN_F8, 0}, {20, SCAN_F9, 0}, {21, SCAN_F10, 0},
};

// xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
int has_ctrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

uint8_t pick(uint8_t scan, uint8_t ctrl_scan, int modifier) {
  return has_ctrl(modifier) && ctrl_scan != 0 ? ctrl_scan : scan;
}

KeyDecode letter_key(int consumed, char letter, int modifier) {
  for (const LetterKey& k : letter_keys)
    if (k.letter == letter) return extended(consumed, pick(k.scan, k.ctrl_scan, modifier));
  return nothing(consumed);
}

KeyDecode tilde_key(int consumed, int number, int modifier) {
  for (const TildeKey& k : tilde_keys)
    if (k.number == number) return extended(consumed, pick(k.scan, k.ctrl_scan, modifier));
  return nothing(consumed);
}

// "ESC [" then parameters and a final byte.
KeyDecode decode_csi(const uint8_t* b, size_t n, int final) {
  size_t i = 2;
  // Linux console function keys: ESC [ [ A..E.
  if (i < n && b[i] == '[') {
    if (i + 1 >= n) return final ? nothing(static_cast<int>(n)) : nothing(0);
    uint8_t c = b[i + 1];
    if (c >= 'A' && c <= 'E') return extended(4, static_cast<uint8_t>(SCAN_F1 + (c - 'A')));
    return nothing(4);
  }
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  int digits = 0;
  for (; i < n; ++i) {
    uint8_t c = b[i];
    if (c >= '0' && c <= '9') {
      if (count < 4 && params[count] < 10000) params[count] = params[count] * 10 + (c - '0');
      digits = 1;
    } else if (c == ';') {
      if (count < 4) ++count;
      digits = 0;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (digits || count > 0) ++count;
      int consumed = static_cast<int>(i + 1);
      int modifier = count >= 2 ? params[1] : 1;
      if (c == '~') return tilde_key(consumed, params[0], modifier);
      return letter_key(consumed, static_cast<char>(c), modifier);
    } else if (c < 0x20 || c > 0x7E) {
      // Not a sequence after all: drop the introducer, keep the byte.
      return nothing(static_cast<int>(i));
    }
  }
  return final ? nothing(static_cast<int>(n)) : nothing(0);
}

}  // namespace

int cursor_report_length(const uint8_t* b, size_t n, int* row, int* col) {
  if (n < 6 || b[0] != ESC || b[1] != '[') return 0;
  int values[2] = {0, 0};
  int which = 0;
  int digits = 0;
  for (size_t i = 2; i < n; ++i) {
    uint8_t c = b[i];
    if (c >= '0' && c <= '9') {
      if (values[which] < 10000) values[which] = values[which] * 10 + (c - '0');
      ++digits;
    } else if (c == ';' && which == 0 && digits > 0) {
      which = 1;
      digits = 0;
    } else if (c == 'R' && which == 1 && digits > 0) {
      *row = values[0];
      *col = values[1];
      return static_cast<int>(i + 1);
    } else {
      return 0;
    }
  }
  return 0;
}

KeyDecode decode_key(const uint8_t* b, size_t n, int final) {
  if (n == 0) return nothing(0);
  uint8_t c = b[0];
  if (c == 0x7F) return plain(1, 8);
  if (c == 0) return nothing(1);  // a NUL from the terminal is no key
  if (c != ESC) return plain(1, c);
  if (n == 1) return final ? plain(1, ESC) : nothing(0);
  if (b[1] == '[') return decode_csi(b, n, final);
  if (b[1] == 'O') {
    if (n == 2) return final ? nothing(2) : nothing(0);
    size_t i = 2;
    int modifier = 1;
    // "ESC O 5 A" is an old xterm form of Ctrl+Up.
    if (b[i] >= '1' && b[i] <= '9') {
      modifier = b[i] - '0';
      if (++i >= n) return final ? nothing(static_cast<int>(n)) : nothing(0);
    }
    // rxvt writes Ctrl with an arrow as "ESC O" and a lower-case letter.
    if (b[i] >= 'a' && b[i] <= 'd') {
      return letter_key(static_cast<int>(i + 1), static_cast<char>(b[i] - 'a' + 'A'), 5);
    }
    return letter_key(static_cast<int>(i + 1), static_cast<char>(b[i]), modifier);
  }
  // ESC followed by another byte: the user pressed Esc, then that key.
  return plain(1, ESC);
}

// ------------------------------------------------------------ the terminal

namespace {

constexpr int QUEUE_CAP = 64;
constexpr int PENDING_CAP = 64;
constexpr int ESC_PAUSE_MS = 30;

struct ConsoleIn {
  int is_open;
  int raw;                  // 1 while the terminal is in raw mode
  struct termios saved;     // modes to restore
  struct termios raw_modes; // the raw modes, to enter again after a suspend
  uint8_t queue[QUEUE_CAP]; // decoded codes not yet read
  int head, tail;
  uint8_t pending[PENDING_CAP];  // bytes read, not yet decoded
  int pending_len;
  int ended;                // the input has ended
  int wake_pipe[2];
  void (*echo)(const char*, size_t);
  int report_expected;      // a cursor report asked for has not come in time: drop it when it does
  int (*idle)();            // work while waiting for a key, or nullptr
  int cancel_key;           // the key that cancelled the last typed line, 0 if none
};
ConsoleIn con = {0, 0, {}, {}, {}, 0, 0, {}, 0, 0, {-1, -1}, nullptr, 0, nullptr, 0};

// Runs the idle work; the wait, at most wait_ms (-1: no end), until it
// wants to run again.
int run_idle(int wait_ms) {
  if (con.idle == nullptr) return wait_ms;
  int again = con.idle();
  if (again < 0) return wait_ms;
  return wait_ms < 0 || again < wait_ms ? again : wait_ms;
}
volatile std::sig_atomic_t stop_flag = 0;

// A stop signal also wakes a wait in progress (or about to begin): the
// byte on the wake pipe ends it, so no wait can miss the signal.
void stop_handler(int) {
  stop_flag = 1;
  if (con.wake_pipe[1] >= 0) {
    char b = 1;
    ssize_t r = write(con.wake_pipe[1], &b, 1);
    (void)r;
  }
}

void echo_stdout(const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, bytes, n);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
}

void echo(const char* s, size_t n) { (con.echo ? con.echo : echo_stdout)(s, n); }

int queued() { return con.tail - con.head; }

void push_code(uint8_t c) {
  if (con.tail == QUEUE_CAP) {
    std::memmove(con.queue, con.queue + con.head, static_cast<size_t>(queued()));
    con.tail -= con.head;
    con.head = 0;
  }
  if (con.tail < QUEUE_CAP) con.queue[con.tail++] = c;
}

void drop_pending(int n) {
  con.pending_len -= n;
  std::memmove(con.pending, con.pending + n, static_cast<size_t>(con.pending_len));
}

// Decodes pending bytes into the queue; final decides unfinished sequences.
void decode_pending(int final) {
  while (con.pending_len > 0 && queued() <= QUEUE_CAP - 2) {
    int row = 0, col = 0;
    int report = con.report_expected ? cursor_report_length(con.pending, static_cast<size_t>(con.pending_len), &row, &col) : 0;
    if (report > 0) {
      con.report_expected = 0;  // the late answer to a question no longer waited for
      drop_pending(report);
      continue;
    }
    KeyDecode k = decode_key(con.pending, static_cast<size_t>(con.pending_len), final);
    if (k.consumed == 0) return;
    for (int i = 0; i < k.count; ++i) push_code(k.codes[i]);
    drop_pending(k.consumed);
  }
}

// Waits up to ms for standard input (or a wake). 1: input readable, 0: not.
// Set when a wait was ended by console_wake (or a stop signal).
int woken = 0;

int wait_input(int ms) {
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {con.wake_pipe[0], POLLIN, 0}};
  int nfds = con.wake_pipe[0] >= 0 ? 2 : 1;
  int r = poll(fds, static_cast<nfds_t>(nfds), ms);
  if (r <= 0) return 0;
  if (nfds == 2 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (read(con.wake_pipe[0], drain, sizeof drain) > 0) {
    }
    woken = 1;
  }
  return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// 1 when standard input has bytes (or its end) to read now.
int input_ready() {
  struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Reads what standard input has into pending; marks the end of input.
void read_available() {
  if (con.ended || con.pending_len >= PENDING_CAP) return;
  ssize_t r = read(STDIN_FILENO, con.pending + con.pending_len,
                   static_cast<size_t>(PENDING_CAP - con.pending_len));
  if (r > 0) {
    con.pending_len += static_cast<int>(r);
  } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
    con.ended = 1;
  }
}

// Fills the queue from what has arrived, deciding an unfinished sequence
// after a short pause.
void fill_queue() {
  decode_pending(0);
  while (queued() == 0 && con.pending_len > 0) {
    if (!con.ended && wait_input(ESC_PAUSE_MS)) {
      read_available();
      decode_pending(0);
    } else {
      decode_pending(1);
    }
  }
}

void restore_at_exit() { console_in_restore(); }

}  // namespace

int console_in_open() {
  if (con.is_open) return 0;
  con.is_open = 1;
  if (pipe(con.wake_pipe) == 0) {
    for (int fd : con.wake_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  } else {
    con.wake_pipe[0] = con.wake_pipe[1] = -1;
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = stop_handler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  std::atexit(restore_at_exit);
  if (!isatty(STDIN_FILENO)) return 0;
  if (tcgetattr(STDIN_FILENO, &con.saved) != 0) return -1;
  struct termios raw = con.saved;
  raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON));
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN | ISIG));
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  con.raw_modes = raw;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return -1;
  con.raw = 1;
  return 0;
}

void console_in_restore() {
  if (con.raw) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &con.saved);
    con.raw = 0;
  }
}

void console_in_suspend() { console_in_restore(); }

void console_in_resume() {
  if (!con.is_open || con.raw || !isatty(STDIN_FILENO)) return;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &con.raw_modes) == 0) con.raw = 1;
}

int console_input_ended() {
  return stop_flag || (con.ended && con.pending_len == 0 && queued() == 0);
}

int console_stop_requested() { return stop_flag != 0; }

int console_is_terminal() { return isatty(STDIN_FILENO) ? 1 : 0; }

int console_getch() {
  for (;;) {
    if (stop_flag) return ESC;
    fill_queue();
    if (queued() > 0) return con.queue[con.head++];
    if (con.ended) return ESC;
    if (wait_input(run_idle(-1))) read_available();
  }
}

int console_kbhit() {
  if (stop_flag) return 1;
  fill_queue();
  if (queued() > 0 || con.ended) return 1;
  if (wait_input(run_idle(1))) {
    read_available();
    fill_queue();
  }
  return queued() > 0 || con.ended || stop_flag;
}

int console_wait(int timeout_ms) {
  int64_t deadline = timeout_ms >= 0 ? clock_milliseconds() + timeout_ms : -1;
  for (;;) {
    if (stop_flag) return 1;
    fill_queue();
    if (queued() > 0 || con.ended) return 1;
    // The idle work may shorten the wait; the wait goes on after it until
    // the time-out.
    int left = deadline < 0 ? -1 : static_cast<int>(deadline - clock_milliseconds());
    if (deadline >= 0 && left <= 0) {
      // Out of time, but keys already typed (and not yet read) are waiting
      // keys too: callers skip their idle work between keys typed ahead.
      // Only standard input is looked at: a wake stays in its pipe for the
      // wait that follows.
      if (input_ready()) {
        read_available();
        fill_queue();
      }
      return queued() > 0 || con.ended || stop_flag;
    }
    int wait = run_idle(left);
    woken = 0;
    if (wait_input(wait)) {
      read_available();
      fill_queue();
      return queued() > 0 || con.ended || stop_flag;
    }
    if (woken || wait == left) return stop_flag ? 1 : 0;  // a wake, or the time-out
  }
}

void console_wake() {
  if (con.wake_pipe[1] >= 0) {
    char b = 1;
    ssize_t r = write(con.wake_pipe[1], &b, 1);
    (void)r;
  }
}

namespace {

// Erases the last character of the typed line (a UTF-8 sequence as a whole).
void erase_last(char* out, int* len) {
  do --*len;
  while (*len > 0 && (static_cast<uint8_t>(out[*len]) & 0xC0) == 0x80);
  out[*len] = '\0';
  echo("\b \b", 3);
}

// Erases the whole typed line from the screen and the buffer.
void erase_all(char* out, int* len) {
  while (*len > 0) erase_last(out, len);
  out[0] = '\0';
}

bool cancels_line(int scan) { return scan >= SCAN_F2 && scan <= SCAN_F8; }

// The typed line itself; console_read_line turns autowrap on around it.
int read_line_echoed(char* out, int cap) {
  int len = 0;
  if (cap > 0) out[0] = '\0';
  for (;;) {
    if (console_input_ended() && queued() == 0) {
      if (len == 0) return -1;
      break;
    }
    int c = console_getch();
    if (c == 13 || c == 10) break;
    if (c == 0) {
      int scan = console_getch();  // other extended keys have no place in a line
      if (!cancels_line(scan)) continue;
      erase_all(out, &len);
      con.cancel_key = scan;
      return CONSOLE_LINE_CANCELLED;
    }
    if (c == 8) {
      if (len > 0) erase_last(out, &len);
      continue;
    }
    if (c == ESC) {
      if (console_input_ended()) {
        if (len == 0) return -1;
        break;
      }
      erase_all(out, &len);
      con.cancel_key = ESC;
      return CONSOLE_LINE_CANCELLED;
    }
    if (c < 0x20 || len >= cap - 1) continue;
    out[len++] = static_cast<char>(c);
    out[len] = '\0';
    char e = static_cast<char>(c);
    echo(&e, 1);
  }
  echo("\r\n", 2);
  return len;
}

// A whole cursor report anywhere in pending: taken out, 1; else 0.
int take_report(int* row, int* col) {
  for (int i = 0; i < con.pending_len; ++i) {
    if (con.pending[i] != ESC) continue;
    int n = cursor_report_length(con.pending + i, static_cast<size_t>(con.pending_len - i), row, col);
    if (n == 0) continue;
    std::memmove(con.pending + i, con.pending + i + n, static_cast<size_t>(con.pending_len - i - n));
    con.pending_len -= n;
    return 1;
  }
  return 0;
}

}  // namespace

int console_read_line(char* out, int cap) {
  con.cancel_key = 0;
  int wrap = console_autowrap();
  console_set_autowrap(1);
  int n = read_line_echoed(out, cap);
  console_set_autowrap(wrap);
  return n;
}

int console_line_cancel_key() { return con.cancel_key; }

int console_read_cursor_report(int timeout_ms, int* row, int* col) {
  int64_t deadline = clock_milliseconds() + timeout_ms;
  for (;;) {
    if (take_report(row, col)) return 0;
    int64_t left = deadline - clock_milliseconds();
    if (left <= 0 || con.ended || stop_flag || con.pending_len >= PENDING_CAP) break;
    if (wait_input(static_cast<int>(left))) read_available();
  }
  con.report_expected = 1;
  return -1;
}

void console_set_echo(void (*e)(const char*, size_t)) { con.echo = e; }

void console_set_idle(int (*work)()) { con.idle = work; }
