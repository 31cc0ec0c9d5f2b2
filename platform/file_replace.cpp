// Safe replacement of a file (see file_replace.h).
#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_beside.h"
#include "platform/file_calls.h"
#include "platform/file_stream.h"

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as for any new file
constexpr mode_t PRIVATE_MODE = 0600;   // until the file has its real permissions
constexpr size_t COPY_BLOCK = 1 << 20;

// What the new file is to be given.
struct Attributes {
  bool known;  // false: a new file's (NEW_FILE_MODE less the umask, our owner)
  mode_t mode;
  uid_t owner;
  gid_t group;
};

Attributes attributes_from(const struct stat& st) { return {true, st.st_mode & 07777, st.st_uid, st.st_gid}; }

// Gives fd the owner and group; false when the caller may not.
bool give_owner(int fd, const Attributes& a) {
  uid_t owner = a.owner == geteuid() ? static_cast<uid_t>(-1) : a.owner;
  gid_t group = a.group == getegid() ? static_cast<gid_t>(-1) : a.group;
  if (owner == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1)) return true;
  return file_calls.chown(fd, owner, group) == 0;
}

// Copies every byte of in (from its start) over out from its start; in
// the kernel where it can, else through a buffer. The length copied in
// *length. 0, or -1.
int copy_whole(int in, int out, off_t* length) {
  off_t from = 0, to = 0;
  for (;;) {
    ssize_t n = file_calls.copy_range(in, &from, out, &to, COPY_BLOCK);
    if (n > 0) continue;
    if (n == 0) {
      *length = to;
      return 0;
    }
    if (errno == EINTR) continue;
    if (to == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) break;
    return -1;
  }
  static char buf[COPY_BLOCK];
  if (file_calls.seek(in, 0, SEEK_SET) != 0 || file_calls.seek(out, 0, SEEK_SET) != 0) return -1;
  off_t done = 0;
  for (;;) {
    ssize_t n = file_calls.read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    if (write_all(out, buf, static_cast<size_t>(n)) != 0) return -1;
    done += n;
  }
  *length = done;
  return 0;
}

// Makes out's content in's: copied, cut to length, forced to the disk.
int overwrite(int in, int out) {
  off_t length = 0;
  if (copy_whole(in, out, &length) != 0) return -1;
  if (file_calls.truncate(out, length) != 0) return -1;
  return file_calls.fsync(out);
}

void remove_quietly(const char* path) {
  int keep = errno;
  if (path[0]) (void)file_calls.unlink(path);
  errno = keep;
}

void close_quietly(int fd) {
  int keep = errno;
  (void)file_calls.close(fd);
  errno = keep;
}

// The new file beside the target, with its attributes. -1 on failure
// (nothing left behind); *owner_kept says whether the owner and group are
// the wanted ones.
int make_new_file(FileReplacement* r, const Attributes& a, bool* owner_kept) {
  int fd = beside_create(r->target, "zodi-new", a.known ? PRIVATE_MODE : NEW_FILE_MODE, r->temp, sizeof r->temp);
  if (fd < 0) return -1;
  *owner_kept = !a.known || give_owner(fd, a);
  if (a.known && file_calls.chmod(fd, a.mode) != 0) {
    close_quietly(fd);
    remove_quietly(r->temp);
    r->temp[0] = '\0';
    return -1;
  }
  return fd;
}

// The target for writing as it stands (a device or a pipe). Opened without
// waiting, so that a pipe nobody reads fails at once (ENXIO) instead of
// holding the program until someone does; the writes then wait as usual.
int begin_direct(FileReplacement* r) {
  r->how = REPLACE_DIRECT;
  int fd = file_calls.open(r->target, O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return REPLACE_FAILED;
  int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close_quietly(fd);
    return REPLACE_FAILED;
  }
  r->out = stream_from_fd(fd, "wb");  // closes fd when it fails
  return r->out ? REPLACE_OK : REPLACE_FAILED;
}

// The old file may be written by the caller: a write-protected file is not
// replaced behind the user's back.
bool may_write(const char* path) {
  int fd = file_calls.open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  close_quietly(fd);
  return true;
}

// The in-place rewrite: the old content copied beside, the new one written
// over it, the old one put back should that fail.
int rewrite_in_place(FileReplacement* r, int new_fd) {
  int fd = file_calls.open(r->target, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return REPLACE_FAILED;
  struct stat st;
  if (file_calls.fstat(fd, &st) != 0 || st.st_dev != r->target_dev || st.st_ino != r->target_ino) {
    // Not the file we started with: leave it alone.
    errno = ESTALE;
    close_quietly(fd);
    return REPLACE_FAILED;
  }
  char safety[REPLACE_NAME_CAP];
  int old_fd = beside_create(r->target, "zodi-old", st.st_mode & 0777, safety, sizeof safety);
  if (old_fd < 0 || overwrite(fd, old_fd) != 0) {
    if (old_fd >= 0) {
      close_quietly(old_fd);
      remove_quietly(safety);
    }
    close_quietly(fd);
    return REPLACE_FAILED;
  }
  struct stat fresh;
  bool ok = file_calls.fstat(new_fd, &fresh) == 0;
  // Room first, so that a full disk stops the rewrite before it begins.
  if (ok && fresh.st_size > st.st_size && file_calls.allocate(fd, fresh.st_size) != 0 && errno != EOPNOTSUPP) {
    ok = false;
    (void)file_calls.truncate(fd, st.st_size);
  } else if (ok) {
    ok = overwrite(new_fd, fd) == 0;
    if (!ok) {
      int keep = errno;
      if (overwrite(old_fd, fd) != 0) std::memcpy(r->kept, safety, sizeof safety);
      errno = keep;
    }
  }
  close_quietly(old_fd);
  if (r->kept[0] == '\0') remove_quietly(safety);
  // Forced to the disk already: what closing could report has been seen.
  close_quietly(fd);
  if (ok) r->placed = 1;
  return ok ? REPLACE_OK : REPLACE_FAILED;
}

}  // namespace

int file_resolve(const char* path, char* out, int cap) {
  char resolved[PATH_MAX];
  const char* use = realpath(path, resolved) ? resolved : path;
  size_t n = std::strlen(use);
  if (cap <= 0 || n >= static_cast<size_t>(cap)) return REPLACE_FAILED;
  std::memcpy(out, use, n + 1);
  return REPLACE_OK;
}

int file_commit(FILE* f) { return stream_sync(f) == 0 ? REPLACE_OK : REPLACE_FAILED; }

int file_same(const char* a, const char* b) {
  struct stat sa, sb;
  if (file_calls.stat(a, &sa) != 0 || file_calls.stat(b, &sb) != 0) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int replace_begin(const char* path, int flags, const char* attributes_of, FileReplacement* r) {
  std::memset(r, 0, sizeof *r);
  r->how = REPLACE_BY_RENAME;
  if (!path || !*path) {
    errno = ENOENT;
    return REPLACE_FAILED;
  }
  if (flags & REPLACE_THROUGH_LINK) {
    if (file_resolve(path, r->target, sizeof r->target) != REPLACE_OK) {
      errno = ENAMETOOLONG;
      return REPLACE_FAILED;
    }
  } else {
    size_t n = std::strlen(path);
    if (n >= sizeof r->target) {
      errno = ENAMETOOLONG;
      return REPLACE_FAILED;
    }
    std::memcpy(r->target, path, n + 1);
  }

  struct stat named;
  bool exists = file_calls.lstat(r->target, &named) == 0;
  if (!exists && errno != ENOENT) return REPLACE_FAILED;
  if (exists && S_ISLNK(named.st_mode)) {
    // A link not to be followed: it is replaced, its target left alone;
    // a device or pipe behind it (/dev/stdout) is written as it stands.
    struct stat behind;
    if (file_calls.stat(r->target, &behind) == 0 && !S_ISREG(behind.st_mode) && !S_ISDIR(behind.st_mode)) {
      return begin_direct(r);
    }
    exists = false;
  } else if (exists && S_ISDIR(named.st_mode)) {
    errno = EISDIR;
    return REPLACE_FAILED;
  } else if (exists && !S_ISREG(named.st_mode)) {
    return begin_direct(r);
  }
  if (exists && !may_write(r->target)) return REPLACE_FAILED;

  Attributes want = {false, 0, 0, 0};
  if (exists) want = attributes_from(named);
  struct stat like;
  if (attributes_of && file_calls.stat(attributes_of, &like) == 0) want = attributes_from(like);

  bool owner_kept = true;
  int fd = make_new_file(r, want, &owner_kept);
  if (fd < 0) return REPLACE_FAILED;
  if ((flags & REPLACE_KEEP_IDENTITY) && exists && (named.st_nlink > 1 || !owner_kept)) {
    r->how = REPLACE_IN_PLACE;
    r->target_dev = named.st_dev;
    r->target_ino = named.st_ino;
  }
  r->out = stream_from_fd(fd, "w+b");
  if (!r->out) {
    remove_quietly(r->temp);
    return REPLACE_FAILED;
  }
  return REPLACE_OK;
}

int replace_commit(FileReplacement* r) {
  if (!r->out) return REPLACE_FAILED;
  if (r->how == REPLACE_DIRECT) {
    int rc = std::fflush(r->out) == 0 ? REPLACE_OK : REPLACE_FAILED;
    // A pipe or a terminal cannot be forced to a disk; a device that can is.
    int fd = stream_fd(r->out);
    if (rc == REPLACE_OK && fd >= 0 && file_calls.fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
      rc = REPLACE_FAILED;
    }
    if (std::fclose(r->out) != 0) rc = REPLACE_FAILED;
    r->out = nullptr;
    if (rc == REPLACE_OK) r->placed = 1;
    return rc;
  }
  bool ok = stream_sync(r->out) == 0 && !std::ferror(r->out);
  int rc = REPLACE_FAILED;
  if (ok && r->how == REPLACE_IN_PLACE) {
    rc = rewrite_in_place(r, stream_fd(r->out));
    ok = false;  // the new file goes in any case
  }
  if (std::fclose(r->out) != 0) ok = false;
  r->out = nullptr;
  if (r->how == REPLACE_IN_PLACE) {
    remove_quietly(r->temp);
    return rc;
  }
  if (!ok || file_calls.rename(r->temp, r->target) != 0) {
    remove_quietly(r->temp);
    return REPLACE_FAILED;
  }
  r->placed = 1;
  // The rename itself must reach the disk, or a power cut may undo it.
  return directory_sync(r->target) == 0 ? REPLACE_OK : REPLACE_FAILED;
}

void replace_abandon(FileReplacement* r) {
  if (r->out) {
    int keep = errno;
    std::fclose(r->out);
    errno = keep;
    r->out = nullptr;
  }
  if (r->how != REPLACE_DIRECT) remove_quietly(r->temp);
}
