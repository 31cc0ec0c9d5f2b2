// zodiconv's document reader on any bytes: see exchange_fuzz_support.h. A
// document it accepts is also written as Unicode braille text and read back.
#include "exchange/text_format.h"
#include "exchange/zdi_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Book book;
  ExchangeNotes notes;
  int rc = exchange_fuzz::read_checked(FORMAT_ZDI, false, data, size, &book);
  if (rc != EXCHANGE_OK) return 0;
  std::string text = sink_string([&](ByteSink* out) { write_braille_text(&book, false, out, &notes); });
  Book back;
  ReadOptions options{FORMAT_TXT, {book.cells_per_line, book.lines_per_page}, false, nullptr};
  if (read_book_bytes(&options, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, &back, &notes) !=
      EXCHANGE_OK) {
    abort();
  }
  if (back.cells != book.cells) abort();
  return 0;
}
