// zodiconv's PEF reader (libxml2) on any bytes: see exchange_fuzz_support.h.
// A book it accepts is also written as PEF and read back to the same cells.
#include "exchange/pef_format.h"
#include "fuzz/exchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Book book;
  ExchangeNotes notes;
  int rc = exchange_fuzz::read_checked(FORMAT_PEF, false, data, size, &book);
  if (rc != EXCHANGE_OK) return 0;
  PefOptions options{"fuzz", "", "2000-01-01", false, 3};
  int written = EXCHANGE_REFUSED;
  std::string pef = sink_string([&](ByteSink* out) { written = write_pef(&book, &options, out, &notes); });
  if (written != EXCHANGE_OK) abort();
  Book back;
  if (exchange_fuzz::read_in_blocks(FORMAT_PEF, false, reinterpret_cast<const uint8_t*>(pef.data()), pef.size(), 0,
                                    &back, &notes) != EXCHANGE_OK) {
    abort();
  }
  if (back.cells != book.cells) abort();
  return 0;
}
