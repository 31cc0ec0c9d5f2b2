// The skip's line scanners against the line readers, on any body and any
// block size (the first byte): both must see the same lines, end at the
// same places and agree on form feeds, for ".zdi", ".bse" and BRF alike.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "embosser/emboss_document.h"

namespace {

void compare(const uint8_t* data, long size, long chunk, int kind) {
  EmbossMemory rm, sm;
  EmbossSource reading = emboss_memory_source(&rm, data, size, chunk);
  EmbossSource skipping = emboss_memory_source(&sm, data, size, chunk);
  static EmbossLine line;
  for (;;) {
    int read;
    bool has_ff;
    int skipped;
    if (kind == EMB_KIND_ZDI) {
      read = emboss_read_zdi_line(&reading, &line);
      skipped = emboss_skip_zdi_line(&skipping, &has_ff);
    } else {
      auto read_line = kind == EMB_KIND_BSE ? emboss_read_bse_line : emboss_read_brf_line;
      read = read_line(&reading, &line, false);
      while (read == EMB_LINE_PARTIAL) read = read_line(&reading, &line, true);
      skipped = kind == EMB_KIND_BSE ? emboss_skip_bse_line(&skipping, &has_ff) : emboss_skip_brf_line(&skipping, &has_ff);
    }
    if (skipped != read) std::abort();
    if (read == EMB_LINE_END) return;
    if (has_ff != line.has_ff || emboss_tell(&skipping) != emboss_tell(&reading)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  long chunk = data[0] % 8;  // 0: all in hand
  for (int kind : {EMB_KIND_ZDI, EMB_KIND_BSE, EMB_KIND_BRF}) compare(data + 1, static_cast<long>(size - 1), chunk, kind);
  return 0;
}
