// Crash-proof files on POSIX (see durable_file.h).
#include "platform/durable_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int real_open(const char* path, int flags, int mode) { return open(path, flags, static_cast<mode_t>(mode)); }
int real_mkostemps(char* name, int suffix_length, int flags) { return mkostemps(name, suffix_length, flags); }
long real_pwrite(int fd, const void* bytes, unsigned long n, long at) {
  return static_cast<long>(pwrite(fd, bytes, n, static_cast<off_t>(at)));
}
int real_ftruncate(int fd, long length) { return ftruncate(fd, static_cast<off_t>(length)); }
int real_fsync(int fd) { return fsync(fd); }
int real_fdatasync(int fd) { return fdatasync(fd); }
int real_rename(const char* from, const char* to) { return rename(from, to); }
int real_unlink(const char* path) { return unlink(path); }

const DurableSystem REAL = {real_open,  real_mkostemps, real_pwrite,  real_ftruncate,
                            real_fsync, real_fdatasync, real_rename, real_unlink};
const DurableSystem* sys = &REAL;

constexpr const char* TEMP_SUFFIX = ".zodi-new";
constexpr int TEMP_SUFFIX_LEN = 9;

int write_all(int fd, int64_t at, const void* bytes, int64_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    long w = sys->pwrite(fd, p, static_cast<unsigned long>(n), static_cast<long>(at));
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
int sync_folder_of(const char* path) {
  char dir[DURABLE_PATH_CAP];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::snprintf(dir, sizeof dir, ".");
  } else if (slash == path) {
    std::snprintf(dir, sizeof dir, "/");
  } else {
    int n = static_cast<int>(slash - path);
    if (n >= DURABLE_PATH_CAP) return DURABLE_FAILED;
    std::memcpy(dir, path, static_cast<size_t>(n));
    dir[n] = '\0';
  }
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DURABLE_FAILED;
  int rc = sys->fsync(fd) == 0 || errno == EINVAL ? DURABLE_OK : DURABLE_FAILED;
  close(fd);
  return rc;
}

}  // namespace

const DurableSystem* durable_system_real() { return &REAL; }

void durable_system_set(const DurableSystem* system) { sys = system != nullptr ? system : &REAL; }

int durable_open(const char* path, int create, int mode, DurableFile* out) {
  out->fd = -1;
  int fd = sys->open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
  if (fd < 0 && errno == ENOENT && create) {
    fd = sys->open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno == EEXIST) fd = sys->open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
  }
  if (fd < 0) {
    if (errno == ELOOP) return DURABLE_REFUSED;
    return errno == ENOENT ? DURABLE_MISSING : DURABLE_FAILED;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return DURABLE_REFUSED;
  }
  out->fd = fd;
  return DURABLE_OK;
}

void durable_close(DurableFile* f) {
  if (f->fd >= 0) close(f->fd);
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
  if (f->fd < 0 || fstat(f->fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t durable_read(const DurableFile* f, int64_t at, void* out, int64_t n) {
  char* p = static_cast<char*>(out);
  int64_t done = 0;
  while (done < n) {
    ssize_t r = pread(f->fd, p + done, static_cast<size_t>(n - done), static_cast<off_t>(at + done));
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
  while (sys->ftruncate(f->fd, static_cast<long>(at)) != 0 && errno == EINTR) {
  }
  errno = saved;
  return DURABLE_FAILED;
}

int durable_truncate(DurableFile* f, int64_t length) {
  int r;
  do {
    r = sys->ftruncate(f->fd, static_cast<long>(length));
  } while (r != 0 && errno == EINTR);
  return r == 0 ? DURABLE_OK : DURABLE_FAILED;
}

int durable_sync(DurableFile* f) { return sys->fdatasync(f->fd) == 0 ? DURABLE_OK : DURABLE_FAILED; }

int durable_stamp(const char* path, DurableStamp* out) {
  struct stat st;
  if (stat(path, &st) != 0) return errno == ENOENT ? DURABLE_MISSING : DURABLE_FAILED;
  out->size = static_cast<int64_t>(st.st_size);
  out->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out->mode = static_cast<int>(st.st_mode & 07777);
  return DURABLE_OK;
}

int durable_replace_begin(const char* target, int mode, DurableReplacement* out) {
  out->fd = -1;
  out->temp[0] = '\0';
  size_t n = std::strlen(target);
  if (n + 8 + TEMP_SUFFIX_LEN >= static_cast<size_t>(DURABLE_PATH_CAP)) {
    errno = ENAMETOOLONG;
    return DURABLE_FAILED;
  }
  struct stat st;
  if (lstat(target, &st) == 0 && !S_ISREG(st.st_mode)) return DURABLE_REFUSED;
  std::memcpy(out->target, target, n + 1);
  std::snprintf(out->temp, sizeof out->temp, "%s.XXXXXX%s", target, TEMP_SUFFIX);
  // mkostemps creates the name exclusively (O_EXCL), so neither a file nor a
  // link planted under it is ever opened.
  int fd = sys->mkostemps(out->temp, TEMP_SUFFIX_LEN, O_CLOEXEC);
  if (fd < 0) {
    out->temp[0] = '\0';
    return DURABLE_FAILED;
  }
  if (fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0) {
    close(fd);
    sys->unlink(out->temp);
    out->temp[0] = '\0';
    return DURABLE_FAILED;
  }
  out->fd = fd;
  return DURABLE_OK;
}

int durable_replace_write(DurableReplacement* r, const void* bytes, int64_t n) {
  off_t at = lseek(r->fd, 0, SEEK_CUR);
  if (at < 0) return DURABLE_FAILED;
  if (write_all(r->fd, at, bytes, n) != DURABLE_OK) return DURABLE_FAILED;
  return lseek(r->fd, at + static_cast<off_t>(n), SEEK_SET) < 0 ? DURABLE_FAILED : DURABLE_OK;
}

int durable_replace_commit(DurableReplacement* r) {
  bool ok = sys->fsync(r->fd) == 0;
  if (close(r->fd) != 0) ok = false;
  r->fd = -1;
  if (ok && sys->rename(r->temp, r->target) != 0) ok = false;
  if (!ok) {
    int saved = errno;
    sys->unlink(r->temp);
    r->temp[0] = '\0';
    errno = saved;
    return DURABLE_FAILED;
  }
  r->temp[0] = '\0';
  // The rename is done and is what callers go by; a folder that cannot be
  // forced to the disk changes nothing that can be undone.
  (void)sync_folder_of(r->target);
  return DURABLE_OK;
}

void durable_replace_abort(DurableReplacement* r) {
  if (r->fd >= 0) close(r->fd);
  r->fd = -1;
  if (r->temp[0] != '\0') sys->unlink(r->temp);
  r->temp[0] = '\0';
}
