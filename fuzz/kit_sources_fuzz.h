// One builder pass on any source text: it never crashes, and the result has
// the size the format fixes for the number of lines it accepted.
#pragma once

#include "dictbuild/dictionary_builder.h"
#include "fuzz/kit_fuzz_support.h"

#include <cstdlib>

namespace kit_fuzz {

using BuildPass = int (*)(FILE* source, FILE* result, long* accepted);

// expected_size gives the result's size for a count of accepted lines.
inline void run_pass(const uint8_t* data, size_t size, BuildPass pass, long (*expected_size)(long accepted)) {
  FILE* src = file_of(data, size);
  FILE* out = tmpfile();
  long accepted = -1;
  if (pass(src, out, &accepted) != BUILD_OK) abort();
  fflush(out);
  if (ftell(out) != expected_size(accepted)) abort();
  fclose(src);
  fclose(out);
}

}  // namespace kit_fuzz
