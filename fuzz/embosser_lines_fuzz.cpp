// The skip's line scanners against the line readers, on any body and any
// block size (the first byte): both must see the same lines, end at the
// same places and agree on form feeds, for ".zdi" and ".bse" alike.
#include <cstdint>
#include <cstdlib>

#include "embosser/emboss_document.h"

namespace {

void compare(const uint8_t* data, long size, long chunk, bool bse) {
  EmbossMemory rm, sm;
  EmbossSource reading = emboss_memory_source(&rm, data, size, chunk);
  EmbossSource skipping = emboss_memory_source(&sm, data, size, chunk);
  static EmbossLine line;
  for (;;) {
    int read;
    if (bse) {
      read = emboss_read_bse_line(&reading, &line, false);
      while (read == EMB_LINE_PARTIAL) read = emboss_read_bse_line(&reading, &line, true);
    } else {
      read = emboss_read_zdi_line(&reading, &line);
    }
    bool has_ff;
    int skipped = bse ? emboss_skip_bse_line(&skipping, &has_ff) : emboss_skip_zdi_line(&skipping, &has_ff);
    if (skipped != read) std::abort();
    if (read == EMB_LINE_END) return;
    if (has_ff != line.has_ff || emboss_tell(&skipping) != emboss_tell(&reading)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  long chunk = data[0] % 8;  // 0: all in hand
  compare(data + 1, static_cast<long>(size - 1), chunk, false);
  compare(data + 1, static_cast<long>(size - 1), chunk, true);
  return 0;
}
