// zodiconv's document reader on any bytes: see exchange_fuzz_support.h. A
// document it accepts is also written as Unicode braille text and read back.
#include "exchange/text_format.h"
#include "exchange/zdi_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Book book;
  ExchangeNotes notes;
  int rc = read_zdi(data, size, exchange_fuzz::tables(), &book, &notes);
  exchange_fuzz::check(rc, book);
  if (rc != EXCHANGE_OK) return 0;
  std::string text;
  write_braille_text(&book, false, &text, &notes);
  Book back;
  PageFormat format{book.cells_per_line, book.lines_per_page};
  if (read_braille_text(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, format, &back, &notes) !=
      EXCHANGE_OK) {
    abort();
  }
  if (back.cells != book.cells) abort();
  return 0;
}
