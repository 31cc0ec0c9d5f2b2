// Whole-file advisory locks (see file_lock.h).
#include "platform/file_lock.h"

#include <cerrno>
#include <sys/file.h>

#include "platform/file_calls.h"

namespace {

// A lock file is never reached through a link, and a new one is private
// until its owner gives it the permissions it wants.
constexpr int LOCK_OPEN_FLAGS = O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t LOCK_NEW_MODE = 0600;

int open_for_lock(const char* path, int create, int* created) {
  *created = 0;
  int fd = file_calls.open(path, O_RDWR | LOCK_OPEN_FLAGS, 0);
  if (fd < 0 && errno == EACCES) fd = file_calls.open(path, O_RDONLY | LOCK_OPEN_FLAGS, 0);
  if (fd >= 0 || errno != ENOENT || !create) return fd;
  fd = file_calls.open(path, O_RDWR | O_CREAT | O_EXCL | LOCK_OPEN_FLAGS, LOCK_NEW_MODE);
  if (fd >= 0) {
    *created = 1;
    return fd;
  }
  // Created by another run in between: open what it made.
  return errno == EEXIST ? file_calls.open(path, O_RDWR | LOCK_OPEN_FLAGS, 0) : -1;
}

}  // namespace

int file_lock_take(const char* path, int create, FileLock* out) {
  out->fd = -1;
  out->created = 0;
  int created = 0;
  int fd = open_for_lock(path, create, &created);
  if (fd < 0) return LOCK_FAILED;
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    int busy = errno == EWOULDBLOCK;
    file_calls.close(fd);
    return busy ? LOCK_BUSY : LOCK_FAILED;
  }
  out->fd = fd;
  out->created = created;
  return LOCK_OK;
}

void file_lock_release(FileLock* lock) {
  if (lock->fd < 0) return;
  flock(lock->fd, LOCK_UN);
  file_calls.close(lock->fd);
  lock->fd = -1;
}
