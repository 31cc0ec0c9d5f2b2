// Whole-file copies the editor makes: the backup of the document, a text
// file into the hand-over text.
//
// State: none.
// Invariants: a copy ends at the source's end or at its first 0x1A byte (the
// DOS end-of-file mark) and leaves nothing of the destination's old content.
// Calls: platform/file (file_truncate).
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
