// zodiconv's BRF reader on any bytes: see exchange_fuzz_support.h.
#include "exchange/brf_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Book book;
  ExchangeNotes notes;
  exchange_fuzz::check(read_brf(data, size, PAGE_FORMAT_FROM_BOOK, &book, &notes), book);
  return 0;
}
