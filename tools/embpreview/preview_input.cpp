// preview_input.cpp - reading the preview's bytes from a file, a terminal
// or a socket.
#include "tools/embpreview/preview_input.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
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

// Reads fd to its end, or (live) until a run closes.
void pump(int fd, bool live, PreviewStream* stream) {
  uint8_t buffer[CHUNK];
  int closed_before = stream->runs_closed;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // end, or EIO when a pseudo-terminal's master closes
    preview_feed(stream, buffer, static_cast<size_t>(n));
    if (live && stream->runs_closed > closed_before) return;
  }
}

int read_socket(const char* path, PreviewStream* stream, char* error, int cap) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) {
    std::snprintf(error, static_cast<size_t>(cap), "socket path too long: %s", path);
    return -1;
  }
  std::strcpy(address.sun_path, path);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  if (listener < 0) return fail(error, cap, "cannot make a socket for", path);
  unlink(path);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
    int saved = errno;
    close(listener);
    errno = saved;
    return fail(error, cap, "cannot listen at", path);
  }
  std::fprintf(stderr, "zodiemb-preview: listening at %s\n", path);
  int line = accept(listener, nullptr, nullptr);
  int saved = errno;
  close(listener);
  unlink(path);
  errno = saved;
  if (line < 0) return fail(error, cap, "no connection at", path);
  pump(line, true, stream);
  close(line);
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
