// Memory for a large buffer that is filled from one end to the other (the
// cells of a book read by zodiconv), mapped in whole huge pages where the
// system offers them on request (transparent huge pages, "madvise"): each
// 4 KB page of ordinary memory costs a page fault the first time it is
// written, about two microseconds each, which on a book of a few megabytes
// is a tenth of its conversion; a huge page takes one fault for 2 MB.
// Where the system has no huge pages the memory is ordinary memory, faulted
// as it is used.
//
// State: none; each block is its caller's until it is given back.
// Calls: mmap, munmap, madvise only.
#pragma once

#include <cstddef>

// Blocks below this size are better taken from the ordinary heap.
constexpr size_t LARGE_MEMORY_LEAST = size_t{1} << 19;

// A block of bytes bytes (never shared, its content zero), aligned to a
// huge page; nullptr when there is no memory for it.
void* large_memory_take(size_t bytes);
// Gives back a block large_memory_take gave, with the same size.
void large_memory_give_back(void* block, size_t bytes);
