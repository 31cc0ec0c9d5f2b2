// zodi-devsim: a braille device for the editor, played in a terminal. It shows
// the display's cells as Unicode braille with the cursor, and turns the
// terminal's keys into the device's key packets (see sim_keys.h for the
// map). It stands on the far end of the editor's emulated COM1:
//
//   zodi-devsim --listen /tmp/zodi-dev      then  ZODI_COM1=unix:/tmp/zodi-dev zodi
//   ZODI_COM1=pty ZODI_COM1_PTY_LINK=/tmp/zodi-com1 zodi   then
//   zodi-devsim --line /tmp/zodi-com1
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "tools/devsim/device_wire.h"
#include "tools/devsim/sim_keys.h"
#include "tools/devsim/sim_link.h"

namespace {

constexpr int ESC_PAUSE_MS = 50;     // a lone ESC after this long is the Esc key
constexpr int DISPLAY_ROW = 3;       // the row of the cells
constexpr int DISPLAY_COLUMN = 3;    // the column of the first cell
// A display wider than this many cells is shown in rows of equal length, so
// that no row of the simulator's screen wraps on an 80-column terminal; each
// row of cells takes three screen rows (cells, cursor mark, Braille ASCII).
constexpr int DISPLAY_ROW_CELLS_MAX = 76;
constexpr int DISPLAY_ROW_STEP = 3;
constexpr int INPUT_CAP = 64;

struct Options {
  const char* listen_path = nullptr;
  const char* line_path = nullptr;
  int width = 40;
  int layout = SIM_LAYOUT_DOTBYTE;
};

struct Sim {
  Options opt;
  int listen_fd = -1;
  int link_fd = -1;
  SimDisplay display;
  SimReceiver receiver;
  SimKeyboard keyboard{};
  std::string note;                  // the last thing that happened, for the status row
};

volatile sig_atomic_t stop_requested = 0;
struct termios saved_terminal;
bool terminal_raw = false;

void on_signal(int) { stop_requested = 1; }

void restore_terminal() {
  if (!terminal_raw) return;
  std::fputs("\x1b[?1006l\x1b[?1000l\x1b[0m\r\n", stdout);
  std::fflush(stdout);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
  terminal_raw = false;
}

void raw_terminal() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return;
  struct termios t = saved_terminal;
  cfmakeraw(&t);
  t.c_oflag |= OPOST | ONLCR;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
  terminal_raw = true;
  std::atexit(restore_terminal);
  // Mouse button presses (SGR form) route to the cell clicked.
  std::fputs("\x1b[?1000h\x1b[?1006h", stdout);
}

void usage() {
  std::fputs(
      "usage: zodi-devsim (--listen SOCKET | --line PATH) [--width CELLS] [--layout 0|1]\n"
      "  --listen SOCKET  wait for the editor on a Unix socket (ZODI_COM1=unix:SOCKET)\n"
      "  --line PATH      open a pseudo-terminal or serial device (ZODI_COM1=pty)\n"
      "  --width CELLS    cells of the display before the editor sends any (default 40)\n"
      "  --layout 0|1     dot layout of the editor's -k= option: 0 DotByte, 1 ColumnDotByte\n",
      stderr);
}

bool parse_options(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--listen" && has_value) {
      o->listen_path = argv[++i];
    } else if (a == "--line" && has_value) {
      o->line_path = argv[++i];
    } else if (a == "--width" && has_value) {
      o->width = std::atoi(argv[++i]);
    } else if (a == "--layout" && has_value) {
      o->layout = std::atoi(argv[++i]) ? SIM_LAYOUT_COLUMN : SIM_LAYOUT_DOTBYTE;
    } else {
      return false;
    }
  }
  if ((o->listen_path == nullptr) == (o->line_path == nullptr)) return false;
  return o->width >= 1 && o->width <= SIM_DISPLAY_CAP;
}

// The number of cells on each row of the display's picture.
int display_row_cells(int width) {
  int rows = (width + DISPLAY_ROW_CELLS_MAX - 1) / DISPLAY_ROW_CELLS_MAX;
  return rows > 1 ? (width + rows - 1) / rows : width;
}

void put_cell(std::string* out, uint8_t dots) {
  char utf8[3];
  sim_braille_utf8(dots, utf8);
  out->append(utf8, 3);
}

void render(const Sim& s) {
  const SimDisplay& d = s.display;
  std::string out = "\x1b[H\x1b[2J";
  out += "zodi braille device simulator: ";
  out += std::to_string(d.width) + " cells, ";
  out += s.opt.layout == SIM_LAYOUT_DOTBYTE ? "DotByte" : "ColumnDotByte";
  out += s.link_fd >= 0 ? ", connected" : ", waiting for the editor";
  out += "\r\n\r\n";
  char text[2 * SIM_DISPLAY_CAP + 1];
  sim_display_text(&d, s.opt.layout, text);
  int text_cells = static_cast<int>(std::strlen(text)) / 2;
  int per_row = display_row_cells(d.width);
  for (int first = 0; first < d.width; first += per_row) {
    int end = first + per_row < d.width ? first + per_row : d.width;
    out += "  ";
    for (int i = first; i < end; ++i) {
      uint8_t dots = sim_dots_of(d.cells[i], s.opt.layout);
      if (i == d.cursor) {
        out += "\x1b[7m";
        put_cell(&out, static_cast<uint8_t>(dots | sim_dots_of(d.cursor_dots, s.opt.layout)));
        out += "\x1b[27m";
      } else {
        put_cell(&out, dots);
      }
    }
    out += "\r\n  ";
    for (int i = first; i < end; ++i) out += i == d.cursor ? '^' : ' ';
    out += "\r\n  ";
    for (int i = first; i < end && i < text_cells; ++i) out += text[2 * i];
    out += "\r\n";
  }
  out += "\r\n";
  if (s.keyboard.routing) {
    out += "routing key: " + std::to_string(s.keyboard.routing_key) + " (Enter sends)";
  } else {
    out += "chord:";
    for (int dot = 1; dot <= 8; ++dot)
      if (s.keyboard.dots & (1u << (dot - 1))) out += " " + std::to_string(dot);
  }
  out += "\r\n" + s.note + "\r\n\r\n";
  out +=
      "f d s j k l a ;  dots 1-8, space or Enter sends the chord (alone: space, Enter)\r\n"
      "F1 help  F2 edit  F3 cell entry  F4 search   [ ] pan   Ctrl+C quits\r\n"
      "r N Enter or a click on a cell: routing key   x Ctrl+Del  e Enter\r\n"
      "Esc Tab Del Ins   arrows Home End PgUp PgDn  / * =\r\n";
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void send_event(Sim* s, DeviceEvent e) {
  if (s->link_fd < 0) {
    s->note = "not connected: key not sent";
    return;
  }
  uint8_t packet[SIM_KEY_PACKET_LEN];
  sim_key_packet(e, packet);
  if (sim_write(s->link_fd, packet, SIM_KEY_PACKET_LEN) != 0) {
    s->note = "the line has closed";
    return;
  }
  char note[64];
  std::snprintf(note, sizeof note, "sent group %u code 0x%02X extra 0x%02X", e.group, e.code,
                e.extra);
  s->note = note;
}

// A click on the display row routes to the cell under it.
bool click_routing(const Sim& s, SimKey key, DeviceEvent* e) {
  int per_row = display_row_cells(s.display.width);
  int row = key.y - DISPLAY_ROW;
  int column = key.x - DISPLAY_COLUMN;
  if (row < 0 || row % DISPLAY_ROW_STEP != 0 || column < 0 || column >= per_row) return false;
  int k = row / DISPLAY_ROW_STEP * per_row + column + 1;
  if (k > s.display.width) return false;
  *e = DeviceEvent{DEVICE_GROUP_ROUTING, static_cast<uint8_t>(k), 0};
  return true;
}

// Handles the keys in the input buffer. Returns false to quit.
bool handle_input(Sim* s, uint8_t* input, int* count, bool at_pause) {
  while (*count > 0) {
    SimKey key;
    int used = sim_decode_key(input, *count, at_pause, &key);
    if (used == 0) break;
    std::memmove(input, input + used, static_cast<size_t>(*count - used));
    *count -= used;
    DeviceEvent e;
    if (key.kind == SIMKEY_CLICK) {
      if (click_routing(*s, key, &e)) send_event(s, e);
      continue;
    }
    int act = sim_key_action(&s->keyboard, key, &e);
    if (act == SIMACT_QUIT) return false;
    if (act == SIMACT_SEND) send_event(s, e);
  }
  return true;
}

void connect_link(Sim* s) {
  if (s->link_fd >= 0) return;
  if (s->opt.line_path) {
    s->link_fd = sim_open_line(s->opt.line_path);
    s->note = s->link_fd >= 0 ? std::string("line open")
                              : std::string("cannot open ") + s->opt.line_path + ": " + std::strerror(errno);
  } else {
    s->link_fd = sim_accept(s->listen_fd, 0);
    if (s->link_fd >= 0) s->note = "the editor has connected";
  }
  sim_receiver_reset(&s->receiver);
}

void close_link(Sim* s, const char* why) {
  sim_close(s->link_fd);
  s->link_fd = -1;
  s->note = why;
}

int run(Sim* s) {
  uint8_t input[INPUT_CAP];
  int input_count = 0;
  bool stdin_open = true;
  render(*s);
  while (!stop_requested) {
    connect_link(s);
    struct pollfd p[2];
    int n = 0;
    p[n++] = {STDIN_FILENO, static_cast<short>(stdin_open ? POLLIN : 0), 0};
    int waiting_fd = s->link_fd >= 0 ? s->link_fd : s->listen_fd;
    if (waiting_fd >= 0) p[n++] = {waiting_fd, POLLIN, 0};
    int timeout = input_count > 0 ? ESC_PAUSE_MS : (waiting_fd >= 0 ? -1 : 500);
    int r = poll(p, static_cast<nfds_t>(n), timeout);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    bool changed = false;
    if (r == 0 && input_count > 0) {
      if (!handle_input(s, input, &input_count, true)) break;
      changed = true;
    }
    if (p[0].revents) {
      ssize_t got = read(STDIN_FILENO, input + input_count,
                         static_cast<size_t>(INPUT_CAP - input_count));
      if (got <= 0) {
        stdin_open = false;
        break;
      }
      input_count += static_cast<int>(got);
      // A full buffer that holds no whole key is an overlong sequence.
      if (!handle_input(s, input, &input_count, input_count == INPUT_CAP)) break;
      changed = true;
    }
    if (n > 1 && p[1].revents && s->link_fd >= 0) {
      uint8_t bytes[512];
      int got = sim_read(s->link_fd, bytes, sizeof bytes, 0);
      if (got < 0) close_link(s, "the editor has closed the line");
      if (got > 0) sim_receive(&s->receiver, &s->display, bytes, got);
      changed = true;
    }
    if (changed) render(*s);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Sim s;
  if (!parse_options(argc, argv, &s.opt)) {
    usage();
    return 2;
  }
  sim_display_reset(&s.display);
  s.display.width = s.opt.width;
  sim_receiver_reset(&s.receiver);
  if (s.opt.listen_path) {
    s.listen_fd = sim_listen(s.opt.listen_path);
    if (s.listen_fd < 0) {
      std::fprintf(stderr, "zodi-devsim: cannot listen on %s: %s\n", s.opt.listen_path,
                   std::strerror(errno));
      return 1;
    }
  }
  std::signal(SIGTERM, on_signal);
  std::signal(SIGHUP, on_signal);
  std::signal(SIGINT, on_signal);
  std::signal(SIGPIPE, SIG_IGN);
  raw_terminal();
  int status = run(&s);
  restore_terminal();
  sim_close(s.link_fd);
  if (s.opt.listen_path) sim_unlisten(s.listen_fd, s.opt.listen_path);
  return status;
}
