// preview_input.cpp - reading the preview's bytes from a file, a terminal
// or a socket.
#include "tools/embpreview/preview_input.h"

#include "tools/devsim/sim_link.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int CHUNK = 4096;

int fail(char* error, int cap, const char* what, const char* name) {
  std::snprintf(error, static_cast<size_t>(cap), "%s %s: %s", what, name, std::strerror(errno));
  return -1;
}

// Reads fd to its end, or (live) until a run closes. Returns the bytes read.
long pump(int fd, bool live, PreviewStream* stream) {
  uint8_t buffer[CHUNK];
  int closed_before = stream->runs_closed;
  long total = 0;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return total;  // end, or EIO when a pseudo-terminal's master closes
    total += n;
    preview_feed(stream, buffer, static_cast<size_t>(n));
    if (live && stream->runs_closed > closed_before) return total;
  }
}

// The preview listens as the device simulator does: it takes over only a
// socket nobody listens on, never another file at the path.
int read_socket(const char* path, PreviewStream* stream, char* error, int cap) {
  int listener = sim_listen(path);
  if (listener < 0) {
    if (errno == EEXIST) {
      std::snprintf(error, static_cast<size_t>(cap), "%s exists and is not a socket; not replaced", path);
      return -1;
    }
    return fail(error, cap, "cannot listen at", path);
  }
  std::fprintf(stderr, "zodiemb-preview: listening at %s\n", path);
  // A connection that closes before sending anything (another program
  // looking whether the path is taken) is no run: wait for the next.
  long received = 0;
  int line = -1;
  while (received == 0) {
    line = sim_accept(listener, -1);
    if (line < 0) break;
    received = pump(line, true, stream);
    close(line);
  }
  int saved = errno;
  sim_unlisten(listener, path);
  errno = saved;
  if (line < 0) return fail(error, cap, "no connection at", path);
  return 0;
}

int read_path(const char* path, PreviewStream* stream, char* error, int cap) {
  bool is_stdin = std::strcmp(path, "-") == 0;
  int fd = is_stdin ? STDIN_FILENO : open(path, O_RDONLY | O_NOCTTY);
  if (fd < 0) return fail(error, cap, "cannot open", path);
  bool live = isatty(fd) != 0;
  termios saved{};
  if (live && tcgetattr(fd, &saved) == 0) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
  }
  pump(fd, live, stream);
  if (live) tcsetattr(fd, TCSANOW, &saved);
  if (!is_stdin) close(fd);
  return 0;
}

}  // namespace

int preview_read(const char* input, PreviewStream* stream, char* error, int cap) {
  if (std::strncmp(input, "unix:", 5) == 0) return read_socket(input + 5, stream, error, cap);
  return read_path(input, stream, error, cap);
}
