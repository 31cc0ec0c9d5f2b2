// File layer: the DOS file services the suite uses, on stdio.
//
// Binary files are plain stdio streams (fopen with "b"). DOS text mode is
// reproduced through a stdio cookie stream, so callers use fgets/fprintf on
// it as they would on DOS:
//   - reading drops a CR that stands directly before an LF, and the stream
//     ends at the first 0x1A (Ctrl-Z);
//   - writing turns every LF into CR LF.
// A text stream keeps no state beyond its own cookie; closing the FILE*
// frees it. Seeking on a text stream works on the file's raw offsets, as on
// DOS (only positions obtained from ftell, or 0, are meaningful).
// Every stream and every call here reaches the file system through the
// seam of file_calls.h, so a test can make any of them fail.
//
// Owns no global state. Calls the file seam (file_calls, file_stream) and
// stdio.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/result_codes.h"

// A path field holds at most PLATFORM_PATH_CAP - 1 bytes plus its NUL.
constexpr int PLATFORM_PATH_CAP = 1024;

// Result codes: FILE_* in the one list (common/result_codes.h).

// Opens a file. mode is a stdio mode with "b" (binary) or "t" (DOS text):
// "rb", "wb", "ab", "r+b", "w+b", "a+b", "rt", "wt", "at", "r+t", "w+t".
// A mode with neither letter is binary. Returns nullptr on failure (errno set).
FILE* dos_fopen(const char* path, const char* mode);

// Cuts (or extends with zero bytes) the open file to length bytes. The stream
// is flushed first; the file position is left at length. 0 ok, -1 failed.
[[nodiscard]] int file_truncate(FILE* f, long length);

// Copies the bytes of src from src_offset to its end onto dst at
// dst_offset (over what is there, extending dst as needed), in the kernel
// (copy_file_range) where both are plain files, else through a buffer.
// Both streams are flushed first; afterwards src stands at its end and dst
// just after the last byte copied. *copied (may be null) gets the bytes
// copied, also after a failure. 0 ok, -1 failed (a read or write failed).
[[nodiscard]] int file_copy_tail(FILE* src, long src_offset, FILE* dst, long dst_offset, long* copied);

// Deletes the file. 0 ok, -1 failed (also when it does not exist).
int file_delete(const char* path);

// A file's modification date and time as DOS keeps them (to the second,
// local time).
struct FileTime {
  int year;    // e.g. 2026
  int month;   // 1-12
  int day;     // 1-31
  int hour;    // 0-23
  int minute;  // 0-59
  int second;  // 0-59
};

// 0 ok, -1 failed.
[[nodiscard]] int file_get_time(const char* path, FileTime* out);
[[nodiscard]] int file_set_time(const char* path, const FileTime* when);

// Length in bytes of the open file (after flushing its buffer); -1 on error.
// The file position is not changed.
long file_length(FILE* f);

// What identifies a file's state: whether it is still the file, and the
// content, it was (dev and inode, size, modification time to the
// nanosecond).
struct FileStamp {
  unsigned long long device;
  unsigned long long inode;
  long long size;
  long long modified_ns;  // since the epoch
  int mode;               // permission bits
};

// The stamp of the file at path (a link followed), or of an open stream
// (flushed first). 0 ok, -1 failed.
[[nodiscard]] int file_stamp(const char* path, FileStamp* out);
[[nodiscard]] int file_stamp_of(FILE* f, FileStamp* out);

// 1 if a file (of any kind) exists at path, else 0.
int file_exists(const char* path);

// 1 if path names an existing regular file (not a device, pipe or folder).
int file_is_regular(const char* path);
