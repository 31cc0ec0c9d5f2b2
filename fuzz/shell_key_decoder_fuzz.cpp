// Terminal bytes into the key decoder: every call makes progress, never
// yields more than one key, and a pause decides every unfinished sequence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/console_in.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int final = 0; final <= 1; ++final) {
    size_t at = 0;
    while (at < size) {
      KeyDecode k = decode_key(data + at, size - at, final);
      if (k.consumed < 0 || static_cast<size_t>(k.consumed) > size - at || k.count < 0 || k.count > 2)
        std::abort();
      if (k.count == 2 && k.codes[0] != 0) std::abort();  // an extended key is 0, scan code
      if (k.consumed == 0) {
        if (final) std::abort();  // after a pause nothing may wait
        break;
      }
      at += static_cast<size_t>(k.consumed);
    }
  }
  return 0;
}
