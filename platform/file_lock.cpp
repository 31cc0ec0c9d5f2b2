// Whole-file advisory locks (see file_lock.h).
#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int open_for_lock(const char* path, int create, int* created) {
  *created = 0;
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT || !create) return fd;
  fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    *created = 1;
    return fd;
  }
  // Created by another run in between: open what it made.
  return errno == EEXIST ? open(path, O_RDWR | O_CLOEXEC) : -1;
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
    close(fd);
    return busy ? LOCK_BUSY : LOCK_FAILED;
  }
  out->fd = fd;
  out->created = created;
  return LOCK_OK;
}

void file_lock_release(FileLock* lock) {
  if (lock->fd < 0) return;
  flock(lock->fd, LOCK_UN);
  close(lock->fd);
  lock->fd = -1;
}
