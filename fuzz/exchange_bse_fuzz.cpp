// zodiconv's .bse reader on any bytes: see exchange_fuzz_support.h.
#include "exchange/bse_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Book book;
  exchange_fuzz::read_checked(FORMAT_BSE, false, data, size, &book);
  return 0;
}
