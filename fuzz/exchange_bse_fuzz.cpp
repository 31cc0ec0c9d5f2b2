// zodiconv's .bse reader on any bytes: see exchange_fuzz_support.h.
#include "exchange/bse_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Book book;
  ExchangeNotes notes;
  exchange_fuzz::check(read_bse(data, size, &book, &notes), book);
  return 0;
}
