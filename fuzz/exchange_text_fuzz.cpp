// zodiconv's Unicode braille text reader on any bytes, with form feeds and
// with empty lines as page ends: see exchange_fuzz_support.h.
#include "exchange/text_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool gap : {false, true}) {
    Book book;
    ExchangeNotes notes;
    exchange_fuzz::check(read_braille_text(data, size, gap, PAGE_FORMAT_FROM_BOOK, &book, &notes), book);
  }
  return 0;
}
