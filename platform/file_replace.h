// Replacing a file safely: the new content is written to a file beside the
// old one, forced to the disk, given the old file's permissions, and then
// renamed over it in one step, so that a full disk or a crash half-way
// leaves either the old file or the new one, never a mixture.
// State: none. Calls: POSIX only.
#pragma once

#include <cstdio>

// Result codes.
constexpr int REPLACE_OK = 0;
constexpr int REPLACE_FAILED = -1;

// The path a symbolic link finally names (path itself when it is none, or
// when it does not exist yet), into out of capacity cap.
[[nodiscard]] int file_resolve(const char* path, char* out, int cap);

// Flushes f and forces its content to the disk.
[[nodiscard]] int file_commit(FILE* f);

// Gives to the permissions of from (when from exists).
[[nodiscard]] int file_copy_mode(const char* from, const char* to);

// Renames from over to in one step (same folder).
[[nodiscard]] int file_rename(const char* from, const char* to);

// 1 when both paths name the same existing file.
int file_same(const char* a, const char* b);
