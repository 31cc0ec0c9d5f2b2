// zodiconv's BRF reader on any bytes: see exchange_fuzz_support.h.
#include "exchange/brf_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Book book;
  exchange_fuzz::read_checked(FORMAT_BRF, false, data, size, &book);
  return 0;
}
