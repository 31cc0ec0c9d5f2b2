// large_memory.cpp - blocks in huge pages; see large_memory.h.
#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;  // the huge page of x86-64 and arm64's 4 KB granule

size_t whole_huge_pages(size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }

}  // namespace

void* large_memory_take(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - 2 * HUGE_PAGE) return nullptr;
  size_t size = whole_huge_pages(bytes);
  // Mapped a huge page longer, then cut to the aligned part.
  void* mapped = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(uintptr_t{HUGE_PAGE} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  size_t tail = start + HUGE_PAGE - aligned;
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  auto* block = reinterpret_cast<void*>(aligned);
  madvise(block, size, MADV_HUGEPAGE);  // a request: without huge pages it is ordinary memory
  return block;
}

void large_memory_give_back(void* block, size_t bytes) {
  if (block != nullptr) munmap(block, whole_huge_pages(bytes));
}
