// The seam between the suite and the file system: every call that opens,
// reads, writes, seeks, forces, truncates, renames, deletes or inspects a
// file goes through one table of function pointers, so that a test can put
// its own table in place and make any call fail (the Nth, the Nth write, a
// crash just before it) and see what the program does about it. The stdio
// streams of platform/file reach the table too: their reads, writes, seeks
// and closes are calls of the table, and so a write or fsync that fails
// underneath a FILE* is seen by whoever uses the stream.
//
// State: file_calls, the table in use (the system's calls at start).
// Invariant: nothing in the suite calls these system functions on files
// except through file_calls (the console, the serial far ends and the
// command interpreter are not files in this sense).
// Calls: POSIX only. Only platform/ and tests include this header.
#pragma once

#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buf, size_t n);
  ssize_t (*write)(int fd, const void* buf, size_t n);
  ssize_t (*pread)(int fd, void* buf, size_t n, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buf, size_t n, off_t offset);
  off_t (*seek)(int fd, off_t offset, int whence);
  int (*fsync)(int fd);                         // files and directories
  int (*datasync)(int fd);                      // the data, and the size (fdatasync)
  int (*truncate)(int fd, off_t length);
  int (*allocate)(int fd, off_t length);        // room for length bytes (fallocate)
  ssize_t (*copy_range)(int in, off_t* in_offset, int out, off_t* out_offset, size_t n);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*stat)(const char* path, struct stat* st);   // follows a symbolic link
  int (*lstat)(const char* path, struct stat* st);  // does not
  int (*fstat)(int fd, struct stat* st);
  int (*chmod)(int fd, mode_t mode);
  int (*chown)(int fd, uid_t owner, gid_t group);
  int (*set_times)(const char* path, const struct timespec times[2]);
};

// The table every file call goes through.
extern FileCalls file_calls;

// The system's own calls (what file_calls holds at start).
const FileCalls& file_calls_system();

// Puts the system's calls back into file_calls.
void file_calls_restore();
