// The simulator's end of the line.
#include "tools/devsim/sim_link.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Waits until fd is readable. 1 readable (or hung up), 0 timed out, -1 error.
int wait_readable(int fd, int timeout_ms) {
  struct pollfd p;
  p.fd = fd;
  p.events = POLLIN;
  p.revents = 0;
  for (;;) {
    int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    return r > 0 ? 1 : 0;
  }
}

// The address of a Unix socket at path; false (ENAMETOOLONG) when it does
// not fit.
bool socket_address(const char* path, struct sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr->sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(addr->sun_path, path);
  return true;
}

// True when something listens at the address: a connection is taken or
// merely queued (never waited for).
bool socket_in_use(const struct sockaddr_un& addr) {
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return true;  // cannot tell: leave it alone
  int r = connect(probe, reinterpret_cast<const struct sockaddr*>(&addr), sizeof addr);
  bool in_use = r == 0 || errno == EAGAIN || errno == EINPROGRESS;
  close(probe);
  return in_use;
}

}  // namespace

int sim_listen(const char* path) {
  struct sockaddr_un addr;
  if (!socket_address(path, &addr)) return -1;
  struct stat st;
  if (lstat(path, &st) == 0) {
    // Only a socket nobody listens on any more is ours to take over.
    if (!S_ISSOCK(st.st_mode)) {
      errno = EEXIST;
      return -1;
    }
    if (socket_in_use(addr)) {
      errno = EADDRINUSE;
      return -1;
    }
    unlink(path);
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, 1) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

void sim_unlisten(int fd, const char* path) {
  sim_close(fd);
  struct sockaddr_un addr;
  struct stat st;
  if (!socket_address(path, &addr) || lstat(path, &st) != 0 || !S_ISSOCK(st.st_mode)) return;
  if (!socket_in_use(addr)) unlink(path);
}

int sim_accept(int listen_fd, int timeout_ms) {
  if (wait_readable(listen_fd, timeout_ms) != 1) return -1;
  for (;;) {
    int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0 && errno == EINTR) continue;
    return fd;
  }
}

int sim_open_line(const char* path) {
  // Opened without waiting for a carrier, then kept blocking; only a
  // terminal is a line: a file given by mistake must not get key packets.
  int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct termios t;
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
    close(fd);
    errno = ENOTTY;
    return -1;
  }
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int sim_read(int fd, uint8_t* buffer, int capacity, int timeout_ms) {
  int ready = wait_readable(fd, timeout_ms);
  if (ready < 0) return -1;
  if (ready == 0) return 0;
  for (;;) {
    ssize_t n = read(fd, buffer, static_cast<size_t>(capacity));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return 0;
    // A pseudo-terminal whose other side has closed reads as EIO.
    if (n <= 0) return -1;
    return static_cast<int>(n);
  }
}

int sim_write(int fd, const uint8_t* bytes, int count) {
  // Written without blocking, with a bound on the wait for room: a peer that
  // stopped reading (stopped, hung) must not hold the writer for ever.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int done = 0;
  int result = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      result = -1;
      break;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    struct pollfd p = {fd, POLLOUT, 0};
    if (waited >= SIM_WRITE_LIMIT_MS || poll(&p, 1, static_cast<int>(SIM_WRITE_LIMIT_MS - waited)) == 0) {
      result = -1;
      break;
    }
  }
  fcntl(fd, F_SETFL, flags);
  return result;
}

void sim_close(int fd) {
  if (fd >= 0) close(fd);
}
