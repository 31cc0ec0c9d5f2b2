// The key table pass on any zodi.ke1: always 64 records, 192 bytes.
#include "fuzz/kit_sources_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit_fuzz::run_pass(data, size, build_key_table, [](long) { return static_cast<long>(KEY_DICT_BYTES); });
  return 0;
}
