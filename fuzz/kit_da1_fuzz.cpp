// The cell table pass on any zodi.da1: always 64 entries, 256 bytes.
#include "fuzz/kit_sources_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit_fuzz::run_pass(data, size, build_cell_table, [](long) { return static_cast<long>(CELL_TABLE_BYTES); });
  FILE* src = kit_fuzz::file_of(data, size);
  if (first_unordered_cell_line(src) < 0) abort();
  fclose(src);
  return 0;
}
