// zodiconv's Unicode braille text reader on any bytes, with form feeds and
// with empty lines as page ends: see exchange_fuzz_support.h.
#include "exchange/text_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool gap : {false, true}) {
    Book book;
    exchange_fuzz::read_checked(FORMAT_TXT, gap, data, size, &book);
  }
  return 0;
}
