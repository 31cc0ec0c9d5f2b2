// Binary streams over the file seam (see file_stream.h).
#include "platform/file_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/file_calls.h"

namespace {

constexpr size_t STREAM_BUFFER = 64 * 1024;

// One stream made here: its descriptor, its buffer, and the link of the
// list.
struct SeamStream {
  int fd;
  FILE* f;
  SeamStream* next;
  char buffer[STREAM_BUFFER];
};

std::mutex list_lock;
SeamStream* streams = nullptr;

void add_stream(SeamStream* s) {
  std::lock_guard<std::mutex> hold(list_lock);
  s->next = streams;
  streams = s;
}

void remove_stream(SeamStream* s) {
  std::lock_guard<std::mutex> hold(list_lock);
  for (SeamStream** p = &streams; *p; p = &(*p)->next) {
    if (*p == s) {
      *p = s->next;
      return;
    }
  }
}

ssize_t seam_read(void* cookie, char* buf, size_t size) {
  SeamStream* s = static_cast<SeamStream*>(cookie);
  for (;;) {
    ssize_t n = file_calls.read(s->fd, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// stdio counts a write of fewer bytes than asked as an error: every byte
// is written, or the error is the stream's. A failure is told as the bytes
// written before it (0 for none), never as -1, which stdio would take for
// a huge count.
ssize_t seam_write(void* cookie, const char* buf, size_t size) {
  SeamStream* s = static_cast<SeamStream*>(cookie);
  size_t done = 0;
  while (done < size) {
    ssize_t n = file_calls.write(s->fd, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int seam_seek(void* cookie, off64_t* pos, int whence) {
  SeamStream* s = static_cast<SeamStream*>(cookie);
  off_t at = file_calls.seek(s->fd, static_cast<off_t>(*pos), whence);
  if (at < 0) return -1;
  *pos = at;
  return 0;
}

int seam_close(void* cookie) {
  SeamStream* s = static_cast<SeamStream*>(cookie);
  remove_stream(s);
  int rc = file_calls.close(s->fd);
  free(s);
  return rc == 0 ? 0 : -1;
}

}  // namespace

int stream_open_flags(const char* mode) {
  if (!mode) return -1;
  bool plus = std::strchr(mode, '+') != nullptr;
  int flags = O_CLOEXEC;
  switch (mode[0]) {
    case 'r': return flags | (plus ? O_RDWR : O_RDONLY);
    case 'w': return flags | (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return flags | (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
  }
}

FILE* stream_from_fd(int fd, const char* stdio_mode) {
  SeamStream* s = static_cast<SeamStream*>(malloc(sizeof(SeamStream)));
  if (!s) {
    file_calls.close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  s->fd = fd;
  cookie_io_functions_t io = {seam_read, seam_write, seam_seek, seam_close};
  FILE* f = fopencookie(s, stdio_mode, io);
  if (!f) {
    int keep = errno;
    file_calls.close(fd);
    free(s);
    errno = keep;
    return nullptr;
  }
  // stdio passes a cookie stream's reads and writes in buffer-sized calls,
  // however large the caller's: a large buffer keeps long copies to few
  // calls (glibc's own is 8 KB, and it takes a size only with a buffer).
  setvbuf(f, s->buffer, _IOFBF, STREAM_BUFFER);
  s->f = f;
  add_stream(s);
  return f;
}

FILE* stream_open(const char* path, int flags, mode_t create_mode, const char* stdio_mode) {
  int fd = file_calls.open(path, flags, create_mode);
  if (fd < 0) return nullptr;
  return stream_from_fd(fd, stdio_mode);
}

int stream_fd(FILE* f) {
  if (!f) return -1;
  {
    std::lock_guard<std::mutex> hold(list_lock);
    for (SeamStream* s = streams; s; s = s->next) {
      if (s->f == f) return s->fd;
    }
  }
  return fileno(f);
}

int write_all(int fd, const void* buf, size_t n) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t w = file_calls.write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      return -1;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

int stream_sync(FILE* f) {
  if (!f || std::fflush(f) != 0) return -1;
  int fd = stream_fd(f);
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  return file_calls.fsync(fd) == 0 ? 0 : -1;
}

int directory_sync(const char* path) {
  char dir[4096];
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    std::strcpy(dir, ".");
  } else if (slash == path) {
    std::strcpy(dir, "/");
  } else {
    size_t n = static_cast<size_t>(slash - path);
    if (n >= sizeof dir) {
      errno = ENAMETOOLONG;
      return -1;
    }
    std::memcpy(dir, path, n);
    dir[n] = '\0';
  }
  int fd = file_calls.open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  int rc = file_calls.fsync(fd);
  // Some file systems cannot sync a directory; their renames are as safe
  // as they make them.
  if (rc != 0 && errno == EINVAL) rc = 0;
  int keep = errno;
  (void)file_calls.close(fd);  // nothing was written through it
  errno = keep;
  return rc == 0 ? 0 : -1;
}
