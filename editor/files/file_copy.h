// Whole-file copies and comparisons the editor makes of its documents: the
// document into the working copy and back, the backup, a text file into the
// hand-over text.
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

// Makes the destination's content the source's, up to its end or its first
// 0x1A byte. The destination is left at its end. FILE_COPY_OK or
// FILE_COPY_FAILED.
int copy_file(FILE* source, FILE* destination);

// -1 if either file is missing, 1 if they differ, 0 if equal. The positions
// of both are kept.
int16_t compare_files(FILE* a, FILE* b);
