// Whole-file copies and comparisons the editor makes of its documents: the
// document into the working copy and back, the backup, a text file into the
// hand-over text; and the name a file's replacement gets while it is
// written beside it.
//
// State: none.
// Invariants: a copy ends at the source's end or at its first 0x1A byte (the
// DOS end-of-file mark) and leaves nothing of the destination's old content;
// a comparison keeps both files' positions.
// Calls: platform/file (file_truncate, file_length).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/result_codes.h"
#include "platform/file.h"

// Results of copy_file: FILE_COPY_* in the one list (common/result_codes.h).

// A file's replacement is written beside it under the file's own name with
// this suffix; its name buffer has room for a name of any length the editor
// takes (NAME_CAP) and the suffix.
constexpr const char* REPLACEMENT_SUFFIX = ".zodi-new";
constexpr int REPLACEMENT_NAME_CAP = PLATFORM_PATH_CAP + 16;

// Makes the destination's content the source's, up to its end or its first
// 0x1A byte. The destination is left at its end. FILE_COPY_OK or
// FILE_COPY_FAILED.
int copy_file(FILE* source, FILE* destination);

// -1 if either file is missing, 1 if they differ, 0 if equal. The positions
// of both are kept.
int16_t compare_files(FILE* a, FILE* b);
