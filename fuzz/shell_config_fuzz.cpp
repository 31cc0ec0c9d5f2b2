// Any bytes as configuration lines: each line is applied as an option line
// and, for "-a=", through the chord time calculator; the settings keep
// their invariants and the document name its capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/app/config_reader.h"
#include "editor/app/editor_reset.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_editor();
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    line = line.substr(0, std::strlen(line.c_str()));  // a NUL ends a C line
    apply_option(line.c_str());
    if (line.rfind("-a=", 0) == 0 && line.rfind("-a=i", 0) != 0 && line.size() > 3) {
      settings.chord_timeout = set_chord_timeout(settings.chord_timeout, line.c_str() + 3);
      if (settings.chord_timeout < 0) std::abort();
    }
    if (settings.timeout_scale < 1) std::abort();
    if (std::memchr(document_name, '\0', NAME_CAP) == nullptr) std::abort();
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return 0;
}
