// com_far_end.cpp - the far ends of the emulated serial ports; see
// com_far_end.h.
#include "platform/com_far_end.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/pc_registers.h"

namespace {

constexpr int COM_ENV_CAP = 32;
constexpr int64_t COM_CONNECT_LIMIT_MS = 2000;  // a simulator that does not take the call
constexpr int COM_CONNECT_RETRY_MS = 10;         // a Unix socket's full queue, asked again

// Reports a far end that could not be set up and keeps why (a named far end
// that is missing is a failure, not a silent line); the port stays
// unattached.
void report(ComFarEnd& end, int number, const char* spec, const char* what, int err) {
  end.failure = err != 0 ? err : EINVAL;
  std::fprintf(stderr, "%s: COM%d (%s): %s%s%s; nothing is attached to the port\n",
               program_invocation_short_name, number, spec, what, err ? ": " : "",
               err ? std::strerror(err) : "");
}

const char* port_env(int number, const char* suffix) {
  char name[COM_ENV_CAP];
  std::snprintf(name, sizeof name, "ZODI_COM%d%s", number, suffix);
  return std::getenv(name);
}

bool copy_path(char* dest, const char* src) {
  size_t len = std::strlen(src);
  if (len >= COM_PATH_CAP) return false;
  std::memcpy(dest, src, len + 1);
  return true;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void make_raw(int fd) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

// A device path must name a terminal device: a document or any other file
// given there by mistake (for file:PATH) would have the line's bytes
// written over its start.
int open_device(ComFarEnd& end, int number, const char* spec) {
  int fd = open(spec, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    report(end, number, spec, "cannot open the device", errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) {
    close(fd);
    report(end, number, spec, "not a serial device (a capture file is file:PATH)", ENOTTY);
    return -1;
  }
  make_raw(fd);
  return fd;
}

// Makes `link` a symbolic link to the pty slave, replacing an older link but
// never a file that is not a link.
void make_link(ComFarEnd& end, int number, const char* link) {
  struct stat st;
  if (lstat(link, &st) == 0 && !S_ISLNK(st.st_mode)) {
    std::fprintf(stderr, "%s: COM%d: %s exists and is not a symbolic link; not replaced\n",
                 program_invocation_short_name, number, link);
    return;
  }
  char temp[COM_PATH_CAP + 32];
  std::snprintf(temp, sizeof temp, "%s.%d.tmp", link, static_cast<int>(getpid()));
  if (!copy_path(end.link, link) || symlink(end.pty_name, temp) != 0 ||
      rename(temp, link) != 0) {
    int err = errno;
    unlink(temp);
    end.link[0] = 0;
    std::fprintf(stderr, "%s: COM%d: cannot make the link %s: %s\n",
                 program_invocation_short_name, number, link, std::strerror(err));
  }
}

int open_pty(ComFarEnd& end, int number) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, end.pty_name, sizeof end.pty_name) != 0) {
    report(end, number, "pty", "cannot make a pseudo-terminal", errno);
    if (master >= 0) close(master);
    return -1;
  }
  // Holding the slave open keeps the master usable before a peer opens it
  // and after one closes it; raw mode passes every byte unchanged.
  end.hold_fd = open(end.pty_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (end.hold_fd >= 0) make_raw(end.hold_fd);
  set_nonblocking(master);
  std::fprintf(stderr, "%s: COM%d is the pseudo-terminal %s\n", program_invocation_short_name,
               number, end.pty_name);
  const char* link = port_env(number, "_PTY_LINK");
  if (link != nullptr && link[0] != 0) make_link(end, number, link);
  return master;
}

int64_t monotonic_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Connects a new socket without waiting longer than COM_CONNECT_LIMIT_MS: a
// simulator that has stopped accepting (hung, or its queue full) must not
// hold the program before its first screen, where no signal can end it.
// The descriptor (non-blocking), or -1 with errno.
int connect_bounded(int domain, const sockaddr* addr, socklen_t length) {
  int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int64_t deadline = monotonic_ms() + COM_CONNECT_LIMIT_MS;
  int err = 0;
  for (;;) {
    if (connect(fd, addr, length) == 0) return fd;
    err = errno;
    int64_t left = deadline - monotonic_ms();
    if (err == EINTR) continue;
    if (err == EAGAIN && left > 0) {  // a Unix listener's queue is full
      poll(nullptr, 0, COM_CONNECT_RETRY_MS);
      continue;
    }
    if (err != EINPROGRESS) break;
    pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left > 0 ? left : 0)) != 1) {
      err = ETIMEDOUT;
      break;
    }
    socklen_t size = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0) err = errno;
    if (err == 0) return fd;
    break;
  }
  close(fd);
  errno = err;
  return -1;
}

int connect_unix(ComFarEnd& end, int number, const char* spec, const char* path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) {
    report(end, number, spec, "socket path too long", 0);
    return -1;
  }
  std::strcpy(addr.sun_path, path);
  int fd = connect_bounded(AF_UNIX, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  if (fd < 0) report(end, number, spec, "cannot connect", errno);
  return fd;
}

// tcp:HOST:PORT with HOST a loopback address (127.x.x.x or localhost): the
// port is a local simulator's, never a remote machine's.
int connect_tcp(ComFarEnd& end, int number, const char* spec, const char* rest) {
  const char* colon = std::strrchr(rest, ':');
  char host[64];
  if (colon == nullptr || colon - rest >= static_cast<long>(sizeof host)) {
    report(end, number, spec, "expected tcp:127.0.0.1:PORT", 0);
    return -1;
  }
  std::memcpy(host, rest, colon - rest);
  host[colon - rest] = 0;
  char* digits_end = nullptr;
  long port = std::strtol(colon + 1, &digits_end, 10);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (std::strcmp(host, "localhost") == 0) std::strcpy(host, "127.0.0.1");
  if (digits_end == colon + 1 || *digits_end != 0 || port < 1 || port > 65535 ||
      inet_pton(AF_INET, host, &addr.sin_addr) != 1) {
    report(end, number, spec, "expected tcp:127.0.0.1:PORT", 0);
    return -1;
  }
  if ((ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
    report(end, number, spec, "only loopback addresses (127.x.x.x) are allowed", 0);
    return -1;
  }
  addr.sin_port = htons(static_cast<uint16_t>(port));
  int fd = connect_bounded(AF_INET, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  if (fd < 0) {
    report(end, number, spec, "cannot connect", errno);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// A named pipe with nobody reading is refused at once (ENXIO) instead of
// waiting in open for a reader; writes never wait either.
int open_file(ComFarEnd& end, int number, const char* spec, const char* path) {
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) report(end, number, spec, "cannot open the file", errno);
  return fd;
}

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

speed_t nearest_speed(uint32_t baud) {
  struct Speed {
    uint32_t baud;
    speed_t code;
  };
  static const Speed speeds[] = {{50, B50},       {75, B75},       {110, B110},
                                 {134, B134},     {150, B150},     {200, B200},
                                 {300, B300},     {600, B600},     {1200, B1200},
                                 {1800, B1800},   {2400, B2400},   {4800, B4800},
                                 {9600, B9600},   {19200, B19200}, {38400, B38400},
                                 {57600, B57600}, {115200, B115200}};
  speed_t best = B9600;
  uint32_t best_gap = UINT32_MAX;
  for (const Speed& s : speeds) {
    uint32_t gap = s.baud > baud ? s.baud - baud : baud - s.baud;
    if (gap < best_gap) {
      best_gap = gap;
      best = s.code;
    }
  }
  return best;
}

}  // namespace

void com_open(ComFarEnd& end, int number) {
  std::memset(&end, 0, sizeof end);
  end.fd = -1;
  end.hold_fd = -1;
  const char* pace = port_env(number, "_PACE");
  end.paced = pace == nullptr || std::strcmp(pace, "0") != 0;
  const char* spec = port_env(number, "");
  if (spec == nullptr || spec[0] == 0) return;
  if (std::strcmp(spec, "pty") == 0) {
    end.kind = COM_PTY;
    end.fd = open_pty(end, number);
  } else if (starts_with(spec, "unix:")) {
    end.kind = COM_UNIX;
    end.fd = connect_unix(end, number, spec, spec + 5);
  } else if (starts_with(spec, "tcp:")) {
    end.kind = COM_TCP;
    end.fd = connect_tcp(end, number, spec, spec + 4);
  } else if (starts_with(spec, "file:")) {
    end.kind = COM_FILE;
    end.fd = open_file(end, number, spec, spec + 5);
  } else if (spec[0] == '/') {
    end.kind = COM_DEVICE;
    end.fd = open_device(end, number, spec);
  } else {
    report(end, number, spec, "unknown far end (a device path, pty, unix:PATH, tcp:127.0.0.1:PORT or file:PATH)", 0);
  }
  if (end.fd < 0) end.kind = COM_NONE;
}

void com_hang_up(ComFarEnd& end) {
  if (end.fd >= 0) close(end.fd);
  end.fd = -1;
  queue_clear(end.in);
  queue_clear(end.out);
}

void com_fail(ComFarEnd& end, int err) {
  if (err == 0) err = EIO;
  if (end.out.count > 0 && end.failure == 0) end.failure = err;
  if (end.detached == 0) end.detached = err;
  com_hang_up(end);
}

void com_sent_to_nothing(ComFarEnd& end) {
  if (end.failure == 0) end.failure = end.detached;  // stays 0 for a port never attached
}

void com_close(ComFarEnd& end) {
  com_hang_up(end);
  if (end.hold_fd >= 0) close(end.hold_fd);
  end.hold_fd = -1;
  if (end.link[0] != 0) {
    char target[COM_PATH_CAP];
    ssize_t n = readlink(end.link, target, sizeof target - 1);
    if (n >= 0) {
      target[n] = 0;
      if (std::strcmp(target, end.pty_name) == 0) unlink(end.link);
    }
    end.link[0] = 0;
  }
  end.kind = COM_NONE;
}

namespace {

// Bytes written to a pty master reach the slave's input a moment later
// (the kernel hands them over from a work queue), so a count of the
// slave's input alone can miss bytes still on their way, and closing the
// master would lose them. A poll of the slave first completes that hand-over.
bool pty_unread(const ComFarEnd& end) {
  if (end.hold_fd < 0) return false;
  pollfd p{end.hold_fd, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) return true;
  int waiting = 0;
  return ioctl(end.hold_fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

}  // namespace

bool com_unsent(const ComFarEnd& end) {
  if (end.fd < 0) return false;
  if (end.out.count > 0) return true;
  int waiting = 0;
  if (end.kind == COM_PTY) return pty_unread(end);
  return end.kind == COM_DEVICE && ioctl(end.fd, TIOCOUTQ, &waiting) == 0 && waiting > 0;
}

bool com_receives(const ComFarEnd& end) { return end.fd >= 0 && end.kind != COM_FILE; }

void com_read(ComFarEnd& end) {
  if (!com_receives(end)) return;
  uint8_t chunk[COM_QUEUE_SIZE];
  uint16_t room = queue_room(end.in);
  if (room == 0) return;
  ssize_t n = read(end.fd, chunk, room);
  if (n > 0) {
    for (ssize_t i = 0; i < n; i++) queue_put(end.in, chunk[i]);
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    if (end.kind != COM_PTY) com_fail(end, n == 0 ? EPIPE : errno);  // a pty's slave reopens
  }
}

void com_write(ComFarEnd& end) {
  while (end.fd >= 0 && end.out.count > 0) {
    uint16_t run = end.out.count;
    if (end.out.head + run > COM_QUEUE_SIZE) run = COM_QUEUE_SIZE - end.out.head;
    const uint8_t* bytes = end.out.bytes + end.out.head;
    ssize_t n = (end.kind == COM_UNIX || end.kind == COM_TCP)
                    ? send(end.fd, bytes, run, MSG_NOSIGNAL)
                    : write(end.fd, bytes, run);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      com_fail(end, errno);  // a full disk, a peer gone: the bytes are lost
      return;
    }
    end.out.head = static_cast<uint16_t>((end.out.head + n) % COM_QUEUE_SIZE);
    end.out.count = static_cast<uint16_t>(end.out.count - n);
  }
}

void com_apply_line(ComFarEnd& end, uint16_t divisor, uint8_t line_control) {
  if (end.kind != COM_DEVICE || end.fd < 0) return;
  uint8_t framing = line_control & 0x3F;
  if (end.line_applied && end.applied_divisor == divisor && end.applied_framing == framing) {
    return;
  }
  end.line_applied = true;
  end.applied_divisor = divisor;
  end.applied_framing = framing;
  termios t;
  if (tcgetattr(end.fd, &t) != 0) return;
  uint32_t baud = UART_BAUD_BASE / (divisor == 0 ? 65536 : divisor);
  cfsetispeed(&t, nearest_speed(baud));
  cfsetospeed(&t, nearest_speed(baud));
  static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  t.c_cflag |= sizes[line_control & UART_LCR_WORD];
  if (line_control & UART_LCR_STOP2) t.c_cflag |= CSTOPB;
  if (line_control & UART_LCR_PARITY) {
    t.c_cflag |= PARENB;
    if (!(line_control & UART_LCR_EVEN)) t.c_cflag |= PARODD;
    if (line_control & UART_LCR_STICK) t.c_cflag |= CMSPAR;
  }
  tcsetattr(end.fd, TCSANOW, &t);
}

void com_apply_modem(ComFarEnd& end, uint8_t modem_control) {
  if (end.kind != COM_DEVICE || end.fd < 0) return;
  uint8_t lines = (modem_control & UART_MCR_LOOP) ? 0 : modem_control & (UART_MCR_DTR | UART_MCR_RTS);
  if (end.modem_applied && end.applied_modem == lines) return;
  end.modem_applied = true;
  end.applied_modem = lines;
  int on = 0;
  int off = 0;
  ((lines & UART_MCR_DTR) ? on : off) |= TIOCM_DTR;
  ((lines & UART_MCR_RTS) ? on : off) |= TIOCM_RTS;
  if (on) ioctl(end.fd, TIOCMBIS, &on);
  if (off) ioctl(end.fd, TIOCMBIC, &off);
}

uint8_t com_modem_lines(const ComFarEnd& end) {
  if (end.fd < 0) return 0;
  if (end.kind != COM_DEVICE) return UART_MSR_CTS | UART_MSR_DSR | UART_MSR_DCD;
  int bits = 0;
  if (ioctl(end.fd, TIOCMGET, &bits) != 0) return UART_MSR_CTS | UART_MSR_DSR | UART_MSR_DCD;
  uint8_t lines = 0;
  if (bits & TIOCM_CTS) lines |= UART_MSR_CTS;
  if (bits & TIOCM_DSR) lines |= UART_MSR_DSR;
  if (bits & TIOCM_RNG) lines |= UART_MSR_RI;
  if (bits & TIOCM_CAR) lines |= UART_MSR_DCD;
  return lines;
}
