// Fault injection at the file seam (see file_faults.h).
#include "platform/file_faults.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/file_calls.h"

namespace {

// Stands between the program and the file call table, so that a chosen file call fails or kills
// the process. Installing keeps the table in use and puts wrappers in its place; arming restarts
// the count. While armed, a wrapper that can fail first asks one shared function, which numbers
// the call and decides whether it fails; otherwise the call goes on to the kept table. What fired
// stays readable until the next arming.
std::atomic<bool> installed{false};
std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> armed_at{0};
std::atomic<int> armed_kind{FAULT_FAIL};
std::atomic<int> fired{0};
std::atomic<const char*> fired_call{""};
std::atomic<int> report_fd{-1};
FileCalls before;  // the table in use when the counting one went in

// Calls write directly, not through the table, so the report is neither counted nor failed. A line
// reads "3 pwrite".
void report(long n, const char* name) {
  int fd = report_fd.load();
  if (fd < 0) return;
  char line[64];
  int len = std::snprintf(line, sizeof line, "%ld %s\n", n, name);
  if (len > 0) (void)!write(fd, line, static_cast<size_t>(len));
}

// True when this call is the armed one: it then fails (errno set) or the
// process ends here.
bool faults(const char* name, int error) {
  // Calls made while disarmed are not counted.
  if (!armed.load()) return false;
  long n = ++counted;
  bool lasting = armed_kind.load() == FAULT_FAIL_FROM;
  // Armed at 3, calls 1 and 2 pass and 3 fails; call 4 passes too, unless the kind is
  // FAULT_FAIL_FROM, which fails it and those after it.
  if (n < armed_at.load() || (n > armed_at.load() && !lasting)) return false;
  if (n == armed_at.load()) {
    if (!lasting) armed = false;
    fired = 1;
    fired_call = name;
    report(n, name);
    // SIGKILL cannot be caught, so no exit handler or buffer flush runs; the report must therefore
    // be written before it.
    if (armed_kind.load() == FAULT_CRASH) kill(getpid(), SIGKILL);
  }
  // Set last, because the report's own write may change errno.
  errno = error;
  return true;
}

int f_open(const char* path, int flags, mode_t mode) {
  // A failed creation looks like a full disk, other opens like an I/O error; neither is ENOENT, so
  // durable_open returns DURABLE_FAILED, not DURABLE_MISSING.
  if (faults("open", (flags & O_CREAT) ? ENOSPC : EIO)) return -1;
  return before.open(path, flags, mode);
}
int f_close(int fd) {
  if (faults("close", EIO)) {
    before.close(fd);  // the descriptor is gone either way, as on Linux
    errno = EIO;
    return -1;
  }
  return before.close(fd);
}
ssize_t f_read(int fd, void* buf, size_t n) { return faults("read", EIO) ? -1 : before.read(fd, buf, n); }
ssize_t f_write(int fd, const void* buf, size_t n) {
  return faults("write", ENOSPC) ? -1 : before.write(fd, buf, n);
}
ssize_t f_pread(int fd, void* buf, size_t n, off_t offset) {
  return faults("pread", EIO) ? -1 : before.pread(fd, buf, n, offset);
}
ssize_t f_pwrite(int fd, const void* buf, size_t n, off_t offset) {
  // Fails before a byte is written. In durable_append, a single fault here leaves the truncate
  // that follows working; FAULT_FAIL_FROM fails that as well.
  return faults("pwrite", ENOSPC) ? -1 : before.pwrite(fd, buf, n, offset);
}
// Passes through uncounted, as do the stat calls, so they do not shift the number to arm.
off_t f_seek(int fd, off_t offset, int whence) { return before.seek(fd, offset, whence); }
int f_fsync(int fd) { return faults("fsync", EIO) ? -1 : before.fsync(fd); }
int f_datasync(int fd) { return faults("datasync", EIO) ? -1 : before.datasync(fd); }
int f_truncate(int fd, off_t length) { return faults("truncate", EIO) ? -1 : before.truncate(fd, length); }
int f_allocate(int fd, off_t length) { return faults("allocate", ENOSPC) ? -1 : before.allocate(fd, length); }
ssize_t f_copy_range(int in, off_t* in_offset, int out, off_t* out_offset, size_t n) {
  return faults("copy_range", ENOSPC) ? -1 : before.copy_range(in, in_offset, out, out_offset, n);
}
int f_rename(const char* from, const char* to) { return faults("rename", EIO) ? -1 : before.rename(from, to); }
int f_unlink(const char* path) { return faults("unlink", EIO) ? -1 : before.unlink(path); }
int f_stat(const char* path, struct stat* st) { return before.stat(path, st); }
int f_lstat(const char* path, struct stat* st) { return before.lstat(path, st); }
int f_fstat(int fd, struct stat* st) { return before.fstat(fd, st); }
int f_chmod(int fd, mode_t mode) { return faults("chmod", EIO) ? -1 : before.chmod(fd, mode); }
int f_chown(int fd, uid_t owner, gid_t group) { return faults("chown", EIO) ? -1 : before.chown(fd, owner, group); }
int f_set_times(const char* path, const struct timespec times[2]) {
  return faults("set_times", EIO) ? -1 : before.set_times(path, times);
}

constexpr FileCalls COUNTING_CALLS = {
    .open = f_open,
    .close = f_close,
    .read = f_read,
    .write = f_write,
    .pread = f_pread,
    .pwrite = f_pwrite,
    .seek = f_seek,
    .fsync = f_fsync,
    .datasync = f_datasync,
    .truncate = f_truncate,
    .allocate = f_allocate,
    .copy_range = f_copy_range,
    .rename = f_rename,
    .unlink = f_unlink,
    .stat = f_stat,
    .lstat = f_lstat,
    .fstat = f_fstat,
    .chmod = f_chmod,
    .chown = f_chown,
    .set_times = f_set_times,
};
}  // namespace

void file_faults_install() {
  // A second install must not copy the counting table into before: the wrappers would then call
  // themselves without end.
  if (installed.exchange(true)) return;
  before = file_calls;
  file_calls = COUNTING_CALLS;
}

void file_faults_remove() {
  if (!installed.exchange(false)) return;
  armed = false;
  file_calls = before;
}

void file_faults_arm(long nth, int kind) {
  // Disarmed while the fields change and armed last, so no call is judged by a half-set state. The
  // first call counts as 1.
  armed = false;
  counted = 0;
  fired = 0;
  fired_call = "";
  armed_kind = kind;
  armed_at = nth;
  armed = true;
}

void file_faults_disarm() { armed = false; }


int file_faults_fired() { return fired.load(); }

const char* file_faults_fired_call() { return fired_call.load(); }

void file_faults_report_to(int fd) { report_fd = fd; }
