// A lock on a file, held for the life of the process, so that two runs of a
// program on the same files find out about each other. The lock is an
// advisory whole-file lock (flock) on an open descriptor: the system drops it
// when the process ends in any way, so a crash leaves no stale lock behind.
// State: the descriptors of the locks taken (kept open until released).
// Calls: the file seam (file_calls) and flock.
#pragma once

#include "common/result_codes.h"

// Result codes: LOCK_* in the one list (common/result_codes.h).

// A lock taken; fd is -1 when none is held.
struct FileLock {
  int fd;
  int created;  // 1: the file did not exist and was created empty for the lock
};

// Takes the lock on path without waiting. The file is opened without being
// changed; when it does not exist and create is 1 it is created empty (and
// out->created is 1). LOCK_OK with the lock in out, LOCK_BUSY, or LOCK_FAILED.
[[nodiscard]] int file_lock_take(const char* path, int create, FileLock* out);

// Releases the lock (a lock that is not held is left alone).
void file_lock_release(FileLock* lock);
