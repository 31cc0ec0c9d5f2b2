// Binary stdio streams over descriptors of the file seam (file_calls.h):
// a FILE* whose reads, writes, seeks and close are calls of the table, so
// that a failing call underneath the stream shows as the stream's error.
// The layer keeps a list of the streams it made, to find the descriptor
// under one (for fsync, truncate, kernel copies) without fileno, which a
// cookie stream does not have.
//
// State: the list of open streams (guarded by a mutex; a stream leaves it
// when it is closed).
// Calls: file_calls, stdio. For platform/ only: callers above it use
// platform/file.h.
#pragma once

#include <cstddef>
#include <cstdio>
#include <sys/types.h>

// open(2) flags for a stdio mode ("r", "w", "a", each with "+"; "b" and "t"
// ignored). -1 for a mode that is none of these.
int stream_open_flags(const char* mode);

// Opens path through the seam with flags and the creation mode, and makes a
// binary stream of it (stdio_mode as for fopen). nullptr, errno set, on
// failure; nothing is left open then.
FILE* stream_open(const char* path, int flags, mode_t create_mode, const char* stdio_mode);

// A binary stream over fd, a descriptor of the seam; closing the stream
// closes fd. nullptr (fd closed) on failure.
FILE* stream_from_fd(int fd, const char* stdio_mode);

// The descriptor under f: that of a stream made here, fileno for a stdio
// stream of another origin, -1 for a DOS text stream (which has none of its
// own). The stream is not flushed.
int stream_fd(FILE* f);

// Writes all n bytes through the seam, again after an interruption.
// 0, or -1 with errno set.
int write_all(int fd, const void* buf, size_t n);

// Flushes f and forces its content to the disk. 0, or -1.
int stream_sync(FILE* f);

// Forces the directory that holds path (the entries renamed or created in
// it) to the disk. 0, or -1; a file system that cannot sync a directory
// counts as done.
int directory_sync(const char* path);
