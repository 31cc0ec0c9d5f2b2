// The system's file calls behind the seam (see file_calls.h).
#include "platform/file_calls.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Fills the file_calls table with thin wrappers that pass their arguments on and return the
// system's result, with errno untouched. Callers go through file_calls, which starts as a copy of
// the constant SYSTEM_CALLS, can be overwritten, and is reset from that constant.
int sys_open(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
int sys_close(int fd) { return close(fd); }
ssize_t sys_read(int fd, void* buf, size_t n) { return read(fd, buf, n); }
ssize_t sys_write(int fd, const void* buf, size_t n) { return write(fd, buf, n); }
ssize_t sys_pread(int fd, void* buf, size_t n, off_t offset) { return pread(fd, buf, n, offset); }
ssize_t sys_pwrite(int fd, const void* buf, size_t n, off_t offset) { return pwrite(fd, buf, n, offset); }
off_t sys_seek(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }
int sys_fsync(int fd) { return fsync(fd); }
int sys_datasync(int fd) { return fdatasync(fd); }
int sys_truncate(int fd, off_t length) { return ftruncate(fd, length); }
// Mode 0 also raises the file size to length when it is smaller; it never shortens the file.
int sys_allocate(int fd, off_t length) { return fallocate(fd, 0, 0, length); }
ssize_t sys_copy_range(int in, off_t* in_offset, int out, off_t* out_offset, size_t n) {
  // The kernel moves the offsets passed by pointer, not the descriptors' positions.
  return copy_file_range(in, in_offset, out, out_offset, n, 0);
}
int sys_rename(const char* from, const char* to) { return rename(from, to); }
int sys_unlink(const char* path) { return unlink(path); }
int sys_stat(const char* path, struct stat* st) { return stat(path, st); }
int sys_lstat(const char* path, struct stat* st) { return lstat(path, st); }
int sys_fstat(int fd, struct stat* st) { return fstat(fd, st); }
int sys_chmod(int fd, mode_t mode) { return fchmod(fd, mode); }
int sys_chown(int fd, uid_t owner, gid_t group) { return fchown(fd, owner, group); }
int sys_set_times(const char* path, const struct timespec times[2]) {
  // A relative path starts at the current folder, and flag 0 follows a symbolic link.
  return utimensat(AT_FDCWD, path, times, 0);
}

// Initializers must keep the order of the struct's fields, and a field left out would be a null
// pointer.
constexpr FileCalls SYSTEM_CALLS = {
    .open = sys_open,
    .close = sys_close,
    .read = sys_read,
    .write = sys_write,
    .pread = sys_pread,
    .pwrite = sys_pwrite,
    .seek = sys_seek,
    .fsync = sys_fsync,
    .datasync = sys_datasync,
    .truncate = sys_truncate,
    .allocate = sys_allocate,
    .copy_range = sys_copy_range,
    .rename = sys_rename,
    .unlink = sys_unlink,
    .stat = sys_stat,
    .lstat = sys_lstat,
    .fstat = sys_fstat,
    .chmod = sys_chmod,
    .chown = sys_chown,
    .set_times = sys_set_times,
};
}  // namespace

FileCalls file_calls = SYSTEM_CALLS;

// Stays valid while file_calls is replaced, so a substitute table can forward to it.
const FileCalls& file_calls_system() { return SYSTEM_CALLS; }

// Assigns the whole table, so every replaced entry goes at once.
void file_calls_restore() { file_calls = SYSTEM_CALLS; }
