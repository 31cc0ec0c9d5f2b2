// Fuzzes whole editing sessions: the input makes a document (long lines,
// page breaks followed by anything, half cells) and the keys typed on both
// edit screens; after every key the document must be what the plain model
// of the screens' edits says, and every check of the store and the screens
// must pass (tests/editor/document/screens_session.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/editor/document/screens_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string failure = screens_session::run_screens_session(data, size);
  if (!failure.empty()) {
    fprintf(stderr, "editor_screens_fuzz: %s\n", failure.c_str());
    abort();
  }
  return 0;
}
