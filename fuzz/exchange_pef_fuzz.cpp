// zodiconv's PEF reader (libxml2) on any bytes: see exchange_fuzz_support.h.
// A book it accepts is also written as PEF and read back to the same cells.
#include "exchange/pef_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Book book;
  ExchangeNotes notes;
  int rc = read_pef(data, size, &book, &notes);
  exchange_fuzz::check(rc, book);
  if (rc != EXCHANGE_OK) return 0;
  PefOptions options{"fuzz", "", "2000-01-01", false, 3};
  std::string pef;
  if (write_pef(&book, &options, &pef, &notes) != EXCHANGE_OK) abort();
  Book back;
  if (read_pef(reinterpret_cast<const uint8_t*>(pef.data()), pef.size(), &back, &notes) != EXCHANGE_OK) abort();
  if (back.cells != book.cells) abort();
  return 0;
}
