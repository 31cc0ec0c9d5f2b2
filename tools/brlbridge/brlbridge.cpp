// zodi-brlbridge: any braille display that BRLTTY drives, as the braille device
// of the editor. It stands on the far end of the editor's emulated COM1, as
// the device simulator does, and speaks the device's packets there; on the
// other side it takes the display through BrlAPI for its own terminal:
//
//   zodi-brlbridge --listen /tmp/zodi-dev &     then  ZODI_COM1=unix:/tmp/zodi-dev zodi
//   ZODI_COM1=pty ZODI_COM1_PTY_LINK=/tmp/zodi-com1 zodi  and  zodi-brlbridge --line /tmp/zodi-com1
//
// Cells packets become dots on the display and the cursor packet its
// cursor; the display's keys become key packets (bridge_keys.h). When BRLTTY
// stops or restarts, the bridge connects again and shows the last cells.
// Signals only set a flag; every way out leaves tty mode and closes the
// connection.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include <poll.h>
#include <unistd.h>

#include "tools/brlbridge/bridge_keys.h"
#include "tools/brlbridge/bridge_row.h"
#include "tools/brlbridge/brlapi_link.h"
#include "tools/devsim/device_wire.h"
#include "tools/devsim/sim_link.h"

namespace {

constexpr int RETRY_MS = 500;       // between attempts to reach BRLTTY or to open the line
constexpr int LINE_BUFFER = 1024;   // bytes read from the editor at once

struct Options {
  const char* listen_path = nullptr;
  const char* line_path = nullptr;
  int layout = SIM_LAYOUT_DOTBYTE;  // the editor's "-k=": 0 DotByte, else ColumnDotByte
  int width = 0;                    // the editor's "-z=", 0: not given
  BrlOptions brl{nullptr, nullptr, -1};
};

struct Bridge {
  Options opt;
  int listen_fd = -1;
  int line_fd = -1;
  SimDisplay display;
  SimReceiver receiver;
  BrlLink brl;
  bool dirty = true;          // the display must be written
  long next_try_ms = 0;       // when to try BRLTTY again
  long next_line_ms = 0;      // when to try opening the line again (--line)
  int warned_width = -1;      // editor width already reported as too wide
  bool line_refused = false;  // --line names no terminal: the bridge ends
  sigset_t wait_mask;         // the signal mask while waiting: stop signals let through
};

volatile sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void usage() {
  std::fputs(
      "usage: zodi-brlbridge (--listen SOCKET | --line PATH) [--layout 0|1] [--width CELLS]\n"
      "                      [--host HOST] [--auth AUTH] [--tty N]\n"
      "  --listen SOCKET  wait for the editor on a Unix socket (ZODI_COM1=unix:SOCKET)\n"
      "  --line PATH      open the editor's pseudo-terminal or a serial device (ZODI_COM1=pty)\n"
      "  --layout 0|1     the editor's dot layout, its -k= setting (default 0)\n"
      "  --width CELLS    the editor's display width, its -z= setting: checked against the display\n"
      "  --host HOST      BrlAPI server, as BRLAPI_HOST (default: BRLTTY on this machine)\n"
      "  --auth AUTH      BrlAPI authorization, as BRLAPI_AUTH (default: the key file)\n"
      "  --tty N          take the display on virtual terminal N instead of this terminal's\n",
      stderr);
}

bool number_option(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool parse_options(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) return false;
    ++i;
    if (std::strcmp(a, "--listen") == 0) {
      o->listen_path = value;
    } else if (std::strcmp(a, "--line") == 0) {
      o->line_path = value;
    } else if (std::strcmp(a, "--layout") == 0) {
      int v = 0;
      if (!number_option(value, 0, 1, &v)) return false;
      o->layout = v ? SIM_LAYOUT_COLUMN : SIM_LAYOUT_DOTBYTE;
    } else if (std::strcmp(a, "--width") == 0) {
      if (!number_option(value, 1, DEVICE_DATA_CAP, &o->width)) return false;
    } else if (std::strcmp(a, "--host") == 0) {
      o->brl.host = value;
    } else if (std::strcmp(a, "--auth") == 0) {
      o->brl.auth = value;
    } else if (std::strcmp(a, "--tty") == 0) {
      if (!number_option(value, 0, 63, &o->brl.tty)) return false;
    } else {
      return false;
    }
  }
  return (o->listen_path == nullptr) != (o->line_path == nullptr);
}

// Tries BRLTTY once. Returns 0 connected or not yet (try again later), or
// an exit status when the bridge cannot go on.
int connect_brltty(Bridge* b, bool first) {
  int r = brl_open(&b->brl, &b->opt.brl);
  if (r == BRL_NO_TTY) {
    std::fprintf(stderr,
                 "zodi-brlbridge: %s; run the bridge on the editor's console, or name its virtual "
                 "terminal with --tty N (or CONTROLVT=N)\n",
                 b->brl.error);
    return 1;
  }
  if (r != BRL_OK) {
    if (first) std::fprintf(stderr, "zodi-brlbridge: %s; trying again\n", b->brl.error);
    b->next_try_ms = now_ms() + RETRY_MS;
    return 0;
  }
  if (b->opt.width > b->brl.columns) {
    std::fprintf(stderr,
                 "zodi-brlbridge: the display has %d cells, fewer than the editor's %d: set the "
                 "editor's display width to %d (-z=%d) and start the bridge with --width %d\n",
                 b->brl.columns, b->opt.width, b->brl.columns, b->brl.columns, b->brl.columns);
    brl_close(&b->brl);
    return 1;
  }
  std::fprintf(stderr, "zodi-brlbridge: connected to BRLTTY, a display of %d cells\n", b->brl.columns);
  b->dirty = true;
  return 0;
}

void lost_brltty(Bridge* b) {
  std::fprintf(stderr, "zodi-brlbridge: BRLTTY has closed the connection (%s); connecting again\n",
               b->brl.error);
  brl_close(&b->brl);
  b->next_try_ms = now_ms() + RETRY_MS;
}

void show(Bridge* b) {
  BridgeRow row;
  bridge_build_row(&b->display, b->opt.layout, b->brl.columns, &row);
  if (row.hidden > 0 && b->warned_width != b->display.width) {
    b->warned_width = b->display.width;
    std::fprintf(stderr,
                 "zodi-brlbridge: the editor sends %d cells but the display has %d: the last %d are "
                 "not shown; set the editor's display width to %d (-z=%d)\n",
                 b->display.width, row.columns, row.hidden, row.columns, row.columns);
  }
  int r = brl_show(&b->brl, &row);
  if (r == BRL_CLOSED) {
    lost_brltty(b);
    return;
  }
  if (r != BRL_OK) std::fprintf(stderr, "zodi-brlbridge: %s\n", b->brl.error);
  b->dirty = false;
}

void send_key(Bridge* b, uint64_t key_code) {
  DeviceEvent e;
  const uint8_t* table = b->brl.has_text_table ? b->brl.text_table : nullptr;
  if (!bridge_key_event(key_code, table, &e) || b->line_fd < 0) return;
  uint8_t packet[SIM_KEY_PACKET_LEN];
  sim_key_packet(e, packet);
  if (sim_write(b->line_fd, packet, SIM_KEY_PACKET_LEN) != 0) {
    sim_close(b->line_fd);
    b->line_fd = -1;
  }
}

void read_keys(Bridge* b) {
  for (;;) {
    uint64_t code = 0;
    int r = brl_read_key(&b->brl, &code);
    if (r == BRL_CLOSED) {
      lost_brltty(b);
      return;
    }
    if (r != BRL_OK) return;
    send_key(b, code);
  }
}

// The editor's side: a new connection, or the line opened again.
void open_line(Bridge* b) {
  if (b->line_fd >= 0) return;
  if (b->opt.line_path) {
    if (now_ms() < b->next_line_ms) return;
    b->line_fd = sim_open_line(b->opt.line_path);
    if (b->line_fd < 0 && errno == ENOTTY) {
      std::fprintf(stderr, "zodi-brlbridge: %s is not a terminal (the editor's pty link or a serial device)\n",
                   b->opt.line_path);
      b->line_refused = true;
      return;
    }
    if (b->line_fd < 0) b->next_line_ms = now_ms() + RETRY_MS;
  } else {
    b->line_fd = sim_accept(b->listen_fd, 0);
  }
  if (b->line_fd >= 0) sim_receiver_reset(&b->receiver);
}

// The editor has gone: the display goes blank until it comes back.
void close_line(Bridge* b) {
  sim_close(b->line_fd);
  b->line_fd = -1;
  int width = b->display.width;
  sim_display_reset(&b->display);
  b->display.width = width;
  b->dirty = true;
}

void read_line(Bridge* b) {
  uint8_t bytes[LINE_BUFFER];
  int got = sim_read(b->line_fd, bytes, LINE_BUFFER, 0);
  if (got < 0) {
    close_line(b);
    return;
  }
  if (got > 0 && sim_receive(&b->receiver, &b->display, bytes, got) > 0) b->dirty = true;
}

// How long to wait for the descriptors: for ever, unless BRLTTY or the line
// is to be tried again.
int poll_timeout(const Bridge& b) {
  long next = -1;
  if (b.brl.handle == nullptr) next = b.next_try_ms;
  if (b.opt.line_path && b.line_fd < 0 && (next < 0 || b.next_line_ms < next)) next = b.next_line_ms;
  if (next < 0) return -1;
  long left = next - now_ms();
  if (left < 0) left = 0;
  return static_cast<int>(left > RETRY_MS ? RETRY_MS : left);
}

int run(Bridge* b) {
  int status = connect_brltty(b, true);
  while (status == 0 && !stop_requested) {
    if (b->brl.handle == nullptr && now_ms() >= b->next_try_ms) {
      status = connect_brltty(b, false);
      if (status != 0) break;
    }
    open_line(b);
    if (b->line_refused) {
      status = 1;
      break;
    }
    if (b->dirty && b->brl.handle != nullptr) show(b);

    struct pollfd p[3];
    int n = 0;
    int line_slot = -1, listen_slot = -1, brl_slot = -1;
    if (b->line_fd >= 0) {
      line_slot = n;
      p[n++] = {b->line_fd, POLLIN, 0};
    } else if (b->listen_fd >= 0) {
      listen_slot = n;
      p[n++] = {b->listen_fd, POLLIN, 0};
    }
    if (b->brl.fd >= 0) {
      brl_slot = n;
      p[n++] = {b->brl.fd, POLLIN, 0};
    }
    // The stop signals are blocked except inside the wait, so that one that
    // comes just before it still ends the wait.
    int timeout = poll_timeout(*b);
    struct timespec ts {timeout / 1000, (timeout % 1000) * 1000000L};
    int r = ppoll(p, static_cast<nfds_t>(n), timeout < 0 ? nullptr : &ts, &b->wait_mask);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      std::perror("zodi-brlbridge: poll");
      status = 1;
      break;
    }
    if (line_slot >= 0 && p[line_slot].revents) read_line(b);
    (void)listen_slot;  // a waiting editor is accepted at the top of the loop
    // BrlAPI may have taken a key packet off the socket while it waited for
    // the answer to another request: read keys whether or not poll saw any.
    (void)brl_slot;
    if (b->brl.handle != nullptr) read_keys(b);
  }
  return status;
}

// The stop signals set a flag. They stay blocked outside the wait for
// descriptors (ppoll lets them through), so none is lost between the check
// of the flag and the wait.
void catch_signals(sigset_t* wait_mask) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(sig, &sa, nullptr);
    sigaddset(&stops, sig);
  }
  std::signal(SIGPIPE, SIG_IGN);
  sigprocmask(SIG_BLOCK, &stops, wait_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigdelset(wait_mask, sig);
}

}  // namespace

int main(int argc, char** argv) {
  Bridge b;
  if (!parse_options(argc, argv, &b.opt)) {
    usage();
    return 2;
  }
  sim_display_reset(&b.display);
  b.display.width = b.opt.width;
  sim_receiver_reset(&b.receiver);
  brl_reset(&b.brl);
  if (b.opt.listen_path) {
    b.listen_fd = sim_listen(b.opt.listen_path);
    if (b.listen_fd < 0) {
      std::fprintf(stderr, "zodi-brlbridge: cannot listen on %s: %s\n", b.opt.listen_path,
                   std::strerror(errno));
      return 1;
    }
  }
  catch_signals(&b.wait_mask);
  int status = run(&b);
  brl_close(&b.brl);
  sim_close(b.line_fd);
  if (b.opt.listen_path) sim_unlisten(b.listen_fd, b.opt.listen_path);
  return status;
}
