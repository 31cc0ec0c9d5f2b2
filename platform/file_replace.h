// Replacing a file safely, for every file the suite rewrites whole (the
// document, its backup, the log, new documents of the file menu, the
// converters' outputs, copies). The new content is written into a new file
// beside the old one, created exclusively under an unpredictable name
// (NAME.zodi-new-XXXXXX) without following a link; it is forced to the
// disk with the old file's owner, group and permissions, renamed over the
// old file in one step, and the folder is forced to the disk, so that a
// full disk, a crash or a power cut at any point leaves the old file or
// the new one, whole.
//
// A rename cannot keep two things: other hard links to the old file (they
// would keep the old content) and an owner or group that the caller may not
// give a new file (another user's file it may write). With
// REPLACE_KEEP_IDENTITY such a file is rewritten in place instead: its old
// content is first copied beside it (NAME.zodi-old-XXXXXX, forced to the
// disk), the new content is written over it, and should that fail the old
// content is put back; only if that fails too does the copy stay, named in
// `kept`. A name that is no regular file (a device, a pipe) is written
// directly.
//
// State: none beyond each FileReplacement, which its caller owns.
// Invariants: the old file is never truncated or written before the new
// content is whole on the disk; on every failure the files made beside it
// are removed (except a kept copy) and the old file is as it was, or (in
// place, when putting it back failed) its content is in `kept`.
// Calls: the file seam (file_calls, file_stream), platform/file.
#pragma once

#include <cstdio>

#include "common/result_codes.h"
#include "platform/file.h"

// Result codes: REPLACE_* in the one list (common/result_codes.h).

// Flags of replace_begin.
constexpr int REPLACE_THROUGH_LINK = 1;   // a symbolic link at the name: replace the file it
                                          // names and keep the link (else the link is replaced)
constexpr int REPLACE_KEEP_IDENTITY = 2;  // hard links and owner kept by rewriting in place

// How the new content reaches the name.
constexpr int REPLACE_BY_RENAME = 0;
constexpr int REPLACE_IN_PLACE = 1;
constexpr int REPLACE_DIRECT = 2;  // a device or pipe, written as it stands

// Room for a path and the suffix of a file made beside it.
constexpr int REPLACE_NAME_CAP = PLATFORM_PATH_CAP + 32;

struct FileReplacement {
  FILE* out;                      // where the caller writes the new content
  int how;                        // REPLACE_BY_RENAME, REPLACE_IN_PLACE or REPLACE_DIRECT
  int placed;                     // 1 once the name holds the new content (even if a later
                                  // step, such as forcing the folder to disk, failed)
  char target[PLATFORM_PATH_CAP]; // the file replaced (a link followed, with the flag)
  char temp[REPLACE_NAME_CAP];    // the new file beside it ("" when written directly)
  char kept[REPLACE_NAME_CAP];    // the old content, after an in-place rewrite that could
                                  // neither finish nor be undone; else ""
  unsigned long target_dev, target_ino;  // the old file, checked again before writing in place
};

// Starts replacing path. attributes_of (may be null) names the file whose
// permissions, owner and group the new file takes (a backup takes its
// document's); by default they are the old file's, or a new file's. An old
// file the caller may not write is not replaced (REPLACE_FAILED, EACCES).
// REPLACE_OK with r->out open for writing, or REPLACE_FAILED with nothing
// left behind.
[[nodiscard]] int replace_begin(const char* path, int flags, const char* attributes_of, FileReplacement* r);

// Puts the new content (everything written to r->out) in place and closes
// r->out. REPLACE_OK, or REPLACE_FAILED: the old file stands (see `placed`
// and `kept`).
[[nodiscard]] int replace_commit(FileReplacement* r);

// Gives up: closes r->out and removes the new file; the old one stands.
void replace_abandon(FileReplacement* r);

// The path a symbolic link finally names (path itself when it is none, or
// when it does not exist yet), into out of capacity cap. REPLACE_OK, or
// REPLACE_FAILED when it does not fit.
[[nodiscard]] int file_resolve(const char* path, char* out, int cap);

// Flushes f and forces its content to the disk. REPLACE_OK or REPLACE_FAILED.
[[nodiscard]] int file_commit(FILE* f);

// 1 when both paths name the same existing file.
int file_same(const char* a, const char* b);
