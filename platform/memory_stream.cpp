// Read-only streams over memory (see memory_stream.h).
#include "platform/memory_stream.h"

FILE* memory_stream(const char* bytes, size_t n) {
  // fmemopen refuses a size of 0: an empty stream reads from a one-byte
  // buffer it is told holds nothing.
  static const char nothing[1] = {0};
  if (n == 0) {
    FILE* f = fmemopen(const_cast<char*>(nothing), 1, "rb");
    if (f != nullptr) std::fseek(f, 1, SEEK_SET);
    return f;
  }
  return fmemopen(const_cast<char*>(bytes), n, "rb");
}
