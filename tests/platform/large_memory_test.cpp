// Blocks for large buffers: aligned to a huge page, zero, every byte
// writable up to the size asked for, and given back with that size.
#include "platform/large_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(LargeMemory, ABlockIsAlignedZeroAndWholeUpToItsSize) {
  for (size_t bytes : {LARGE_MEMORY_LEAST, (size_t{2} << 20) + 1, size_t{5} << 20}) {
    auto* block = static_cast<uint8_t*>(large_memory_take(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u) << bytes;
    for (size_t at : {size_t{0}, bytes / 2, bytes - 1}) EXPECT_EQ(block[at], 0) << bytes << " at " << at;
    std::memset(block, 0x5a, bytes);
    EXPECT_EQ(block[bytes - 1], 0x5a);
    large_memory_give_back(block, bytes);
  }
  EXPECT_EQ(large_memory_take(0), nullptr);
  EXPECT_EQ(large_memory_take(SIZE_MAX - 100), nullptr);
  large_memory_give_back(nullptr, 1 << 20);  // nothing to give back
}

}  // namespace
