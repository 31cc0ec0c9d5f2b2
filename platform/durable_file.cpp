// Crash-proof files on POSIX (see durable_file.h).
#include "platform/durable_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/file_beside.h"
#include "platform/file_calls.h"
#include "platform/file_stream.h"

namespace {

// The new file of a replacement: "<target>.zodi-new-" and six random letters.
constexpr const char* TEMP_TAG = "zodi-new";

void close_quietly(int fd) {
  int saved = errno;
  (void)file_calls.close(fd);
  errno = saved;
}

int write_all(int fd, int64_t at, const void* bytes, int64_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t w = file_calls.pwrite(fd, p, static_cast<size_t>(n), static_cast<off_t>(at));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return DURABLE_FAILED;
    }
    p += w;
    at += w;
    n -= w;
  }
  return DURABLE_OK;
}

// Forces the folder that holds path to the disk, so that a rename in it lasts.
int sync_folder_of(const char* path) { return directory_sync(path) == 0 ? DURABLE_OK : DURABLE_FAILED; }

}  // namespace

int durable_open(const char* path, int create, int mode, DurableFile* out) {
  out->fd = -1;
  int fd = file_calls.open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0 && errno == ENOENT && create) {
    fd = file_calls.open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd < 0 && errno == EEXIST) fd = file_calls.open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
  }
  if (fd < 0) {
    if (errno == ELOOP) return DURABLE_REFUSED;
    return errno == ENOENT ? DURABLE_MISSING : DURABLE_FAILED;
  }
  struct stat st;
  if (file_calls.fstat(fd, &st) != 0) {
    close_quietly(fd);
    return DURABLE_FAILED;
  }
  // Written in place and cut back: a name with other hard links would write
  // into a file someone else also reaches.
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
    close_quietly(fd);
    return DURABLE_REFUSED;
  }
  out->fd = fd;
  return DURABLE_OK;
}

void durable_close(DurableFile* f) {
  if (f->fd >= 0) close_quietly(f->fd);
  f->fd = -1;
}

int durable_lock(DurableFile* f) {
  int r;
  do {
    r = flock(f->fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return DURABLE_OK;
  return errno == EWOULDBLOCK ? DURABLE_BUSY : DURABLE_FAILED;
}

int64_t durable_length(const DurableFile* f) {
  struct stat st;
  if (f->fd < 0 || file_calls.fstat(f->fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t durable_read(const DurableFile* f, int64_t at, void* out, int64_t n) {
  char* p = static_cast<char*>(out);
  int64_t done = 0;
  while (done < n) {
    ssize_t r = file_calls.pread(f->fd, p + done, static_cast<size_t>(n - done), static_cast<off_t>(at + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += r;
  }
  return done;
}

int durable_write(DurableFile* f, int64_t at, const void* bytes, int64_t n) {
  return write_all(f->fd, at, bytes, n);
}

int durable_append(DurableFile* f, int64_t at, const void* bytes, int64_t n) {
  if (write_all(f->fd, at, bytes, n) == DURABLE_OK) return DURABLE_OK;
  int saved = errno;
  while (file_calls.truncate(f->fd, static_cast<off_t>(at)) != 0 && errno == EINTR) {
  }
  errno = saved;
  return DURABLE_FAILED;
}

int durable_truncate(DurableFile* f, int64_t length) {
  int r;
  do {
    r = file_calls.truncate(f->fd, static_cast<off_t>(length));
  } while (r != 0 && errno == EINTR);
  return r == 0 ? DURABLE_OK : DURABLE_FAILED;
}

int durable_sync(DurableFile* f) { return file_calls.datasync(f->fd) == 0 ? DURABLE_OK : DURABLE_FAILED; }

int durable_stamp(const char* path, DurableStamp* out) {
  struct stat st;
  if (file_calls.stat(path, &st) != 0) return errno == ENOENT ? DURABLE_MISSING : DURABLE_FAILED;
  out->size = static_cast<int64_t>(st.st_size);
  out->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out->mode = static_cast<int>(st.st_mode & 07777);
  return DURABLE_OK;
}

int durable_replace_begin(const char* target, int mode, DurableReplacement* out) {
  out->fd = -1;
  out->written = 0;
  out->temp[0] = '\0';
  size_t n = std::strlen(target);
  if (n >= sizeof out->target) {
    errno = ENAMETOOLONG;
    return DURABLE_FAILED;
  }
  struct stat st;
  if (file_calls.lstat(target, &st) == 0 && !S_ISREG(st.st_mode)) return DURABLE_REFUSED;
  std::memcpy(out->target, target, n + 1);
  // Created exclusively under an unpredictable name, so that neither a file
  // nor a link planted beside the target is ever opened.
  int fd = beside_create(target, TEMP_TAG, static_cast<mode_t>(mode & 0777), out->temp, DURABLE_PATH_CAP);
  if (fd < 0) {
    out->temp[0] = '\0';
    return DURABLE_FAILED;
  }
  // The mode exactly, whatever the umask took from it.
  if (file_calls.chmod(fd, static_cast<mode_t>(mode & 07777)) != 0) {
    close_quietly(fd);
    int saved = errno;
    (void)file_calls.unlink(out->temp);
    errno = saved;
    out->temp[0] = '\0';
    return DURABLE_FAILED;
  }
  out->fd = fd;
  return DURABLE_OK;
}

int durable_replace_write(DurableReplacement* r, const void* bytes, int64_t n) {
  if (write_all(r->fd, r->written, bytes, n) != DURABLE_OK) return DURABLE_FAILED;
  r->written += n;
  return DURABLE_OK;
}

namespace {

// The replacement is given up; the errno of what failed is kept for the
// caller.
int drop_new_file(DurableReplacement* r) {
  int saved = errno;
  durable_replace_abort(r);
  errno = saved;
  return DURABLE_FAILED;
}

}  // namespace

int durable_replace_place(DurableReplacement* r) {
  bool ok = file_calls.close(r->fd) == 0;
  r->fd = -1;
  if (!ok || file_calls.rename(r->temp, r->target) != 0) return drop_new_file(r);
  r->temp[0] = '\0';
  return DURABLE_OK;
}

int durable_replace_commit(DurableReplacement* r) {
  if (file_calls.fsync(r->fd) != 0) return drop_new_file(r);
  if (durable_replace_place(r) != DURABLE_OK) return DURABLE_FAILED;
  // The rename is done and is what callers go by; a folder that cannot be
  // forced to the disk changes nothing that can be undone.
  (void)sync_folder_of(r->target);
  return DURABLE_OK;
}

int durable_force(const char* path) {
  int fd = file_calls.open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return DURABLE_FAILED;
  bool ok = file_calls.fsync(fd) == 0;
  close_quietly(fd);
  if (!ok) return DURABLE_FAILED;
  return sync_folder_of(path);
}

void durable_replace_abort(DurableReplacement* r) {
  if (r->fd >= 0) close_quietly(r->fd);
  r->fd = -1;
  if (r->temp[0] != '\0') (void)file_calls.unlink(r->temp);
  r->temp[0] = '\0';
}
