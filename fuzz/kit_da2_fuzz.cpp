// The pair table pass on any zodi.da2: 8 bytes per accepted line, then the terminator.
#include "fuzz/kit_sources_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit_fuzz::run_pass(data, size, build_pair_table, [](long n) { return n * PAIR_ENTRY_BYTES + PAIR_ENTRY_BYTES; });
  return 0;
}
