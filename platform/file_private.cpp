// The editor's own files, opened safely (see file_private.h).
#include "platform/file_private.h"

#include <cerrno>

#include "platform/file_beside.h"
#include "platform/file_calls.h"
#include "platform/file_stream.h"

namespace {

// Opens or creates files that must not be reached through a link or shared under a second name,
// and returns them as streams. private_mode picks the permissions, an open helper or beside_create
// gets a descriptor, and settle checks that descriptor before a stream is made from it.
constexpr mode_t DEFAULT_PRIVATE_MODE = 0600;

void close_quietly(int fd) {
  // close may change errno, which must still tell the caller about the first failure.
  int keep = errno;
  (void)file_calls.close(fd);
  errno = keep;
}

// Checks the open file and gives it its permissions; false (fd closed,
// errno set) when it is refused.
bool settle(int fd, mode_t mode) {
  struct stat st;
  if (file_calls.fstat(fd, &st) != 0) {
    close_quietly(fd);
    return false;
  }
  // A link count of 2 means that writing would also change the file under its other name.
  int refusal = !S_ISREG(st.st_mode) ? EINVAL : st.st_nlink != 1 ? EMLINK : 0;
  // The umask may have cut the mode at creation: 0664 under 022 arrives as 0644 and is set right
  // here.
  if (refusal == 0 && (st.st_mode & 07777) != mode && file_calls.chmod(fd, mode) != 0) refusal = errno;
  if (refusal != 0) {
    close_quietly(fd);
    errno = refusal;
    return false;
  }
  return true;
}

int open_fresh(const char* path, mode_t mode) {
  // unlink removes a link itself, not its target; a missing name is fine.
  if (file_calls.unlink(path) != 0 && errno != ENOENT) return -1;
  return file_calls.open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int open_existing(const char* path, int how, mode_t mode) {
  // No O_TRUNC: nothing may be emptied before settle has accepted the file.
  int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
  int fd = file_calls.open(path, flags, 0);
  if (fd >= 0 || errno != ENOENT || how == PRIVATE_KEEP) return fd;
  fd = file_calls.open(path, flags | O_CREAT | O_EXCL, mode);
  // Made by someone else in between: what is there now is opened and checked.
  if (fd < 0 && errno == EEXIST) fd = file_calls.open(path, flags, 0);
  return fd;
}

}  // namespace

unsigned private_mode(const char* mode_of) {
  struct stat st;
  if (mode_of && file_calls.stat(mode_of, &st) == 0) return st.st_mode & 0777;
  return DEFAULT_PRIVATE_MODE;
}

FILE* private_open(const char* path, int how, const char* mode_of) {
  mode_t mode = private_mode(mode_of);
  int fd = how == PRIVATE_FRESH ? open_fresh(path, mode) : open_existing(path, how, mode);
  if (fd < 0) return nullptr;
  if (!settle(fd, mode)) return nullptr;
  // Comes after settle, so a refused file keeps its content.
  if (how == PRIVATE_EMPTY && file_calls.truncate(fd, 0) != 0) {
    close_quietly(fd);
    return nullptr;
  }
  return stream_from_fd(fd, how == PRIVATE_KEEP ? "r+b" : "w+b");
}

FILE* private_create_beside(const char* path, const char* tag, const char* mode_of, char* name, int cap) {
  mode_t mode = private_mode(mode_of);
  int fd = beside_create(path, tag, mode, name, cap);
  if (fd < 0) return nullptr;
  if (!settle(fd, mode)) return nullptr;
  return stream_from_fd(fd, "w+b");
}
