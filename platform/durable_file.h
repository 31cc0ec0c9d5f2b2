// Files that must survive a crash: an append-only record file that is
// written at known offsets, forced to the disk and cut back, and the whole
// replacement of a file by a new one written beside it. Used by the
// editor's working copy and its edit journal.
//
// Every file made here is created exclusively (never over an existing
// file), never through a symbolic link, and with the mode the caller gives;
// a path that names a link, a file with other hard links or anything but a
// regular file is refused.
// A replacement is written to a new file beside its target under an
// unpredictable name, forced to the disk, renamed over the target in one
// step, and the folder is forced to the disk after the rename, so that a
// crash leaves either the old file or the new one.
//
// Every file call goes through the file seam (platform/file_calls), so
// that the fault injector can fail or crash at the Nth call of a journal
// or a fold as at any other file call, and see that nothing was left half
// done.
//
// State: none beyond the descriptors in the records the caller holds.
// Calls: the file seam (file_calls, file_beside, directory_sync), flock.
#pragma once

#include <cstdint>

#include "common/result_codes.h"

// Result codes: DURABLE_* in the one list (common/result_codes.h).

constexpr int DURABLE_PATH_CAP = 1024 + 64;  // a path of the editor and the suffix of a temporary name

// An open record file; fd is -1 while closed.
struct DurableFile {
  int fd;
};

// Opens path for reading and writing without following a link; with
// create 1 a missing file is made empty with mode. DURABLE_OK,
// DURABLE_MISSING, DURABLE_REFUSED or DURABLE_FAILED.
[[nodiscard]] int durable_open(const char* path, int create, int mode, DurableFile* out);
void durable_close(DurableFile* f);
// Takes the whole-file advisory lock without waiting (dropped by the system
// when the process ends in any way). DURABLE_OK, DURABLE_BUSY or DURABLE_FAILED.
[[nodiscard]] int durable_lock(DurableFile* f);
// Bytes in the file, or -1.
int64_t durable_length(const DurableFile* f);
// Reads up to n bytes at offset; the bytes read, or -1.
int64_t durable_read(const DurableFile* f, int64_t at, void* out, int64_t n);
// Writes all n bytes at offset (over what is there, extending the file).
[[nodiscard]] int durable_write(DurableFile* f, int64_t at, const void* bytes, int64_t n);
// Writes all n bytes at the file's end, offset at. On any failure (a full
// disk) the file is cut back to at, so that no partial record stays behind.
[[nodiscard]] int durable_append(DurableFile* f, int64_t at, const void* bytes, int64_t n);
[[nodiscard]] int durable_truncate(DurableFile* f, int64_t length);
// Forces the file's data to the disk.
[[nodiscard]] int durable_sync(DurableFile* f);

// A file's size, time of last change and mode, for telling whether it is
// still the file it was.
struct DurableStamp {
  int64_t size;
  int64_t mtime_ns;  // nanoseconds since the epoch
  int mode;          // permission bits
};
// Follows links (the document may be one). DURABLE_OK, DURABLE_MISSING or DURABLE_FAILED.
[[nodiscard]] int durable_stamp(const char* path, DurableStamp* out);

// A replacement being written.
struct DurableReplacement {
  int fd;
  int64_t written;  // bytes written so far (the next write's offset)
  char temp[DURABLE_PATH_CAP];
  char target[DURABLE_PATH_CAP];
};
// Creates the new file beside target. DURABLE_OK, DURABLE_REFUSED (target
// is a link or not a regular file) or DURABLE_FAILED.
[[nodiscard]] int durable_replace_begin(const char* target, int mode, DurableReplacement* out);
[[nodiscard]] int durable_replace_write(DurableReplacement* r, const void* bytes, int64_t n);
// Forces the new file to the disk, renames it over the target and forces
// the folder. On failure the new file is removed and the target is as it
// was; DURABLE_OK means the rename was made.
[[nodiscard]] int durable_replace_commit(DurableReplacement* r);
// Renames the new file over the target without forcing anything to the
// disk: for a copy of what is safe on the disk elsewhere already (which a
// crash before durable_force can lose, but only as a copy). DURABLE_OK, or
// DURABLE_FAILED with the new file removed and the target as it was.
[[nodiscard]] int durable_replace_place(DurableReplacement* r);
// Forces a file that was put in place by durable_replace_place to the disk,
// and its folder. DURABLE_OK or DURABLE_FAILED.
[[nodiscard]] int durable_force(const char* path);
// Gives the new file up (removes it).
void durable_replace_abort(DurableReplacement* r);
