// A read-only stdio stream over bytes held in memory, so that code written
// for a file (the page transforms of the file menu) reads the document the
// editor holds in memory without writing it out first.
// State: none (the caller keeps the bytes alive while the stream is open).
// Calls: POSIX (fmemopen) only.
#pragma once

#include <cstddef>
#include <cstdio>

// A stream reading bytes[0, n), positioned at 0; nullptr when it cannot be
// made. Close it with fclose before the bytes go.
FILE* memory_stream(const char* bytes, size_t n);
