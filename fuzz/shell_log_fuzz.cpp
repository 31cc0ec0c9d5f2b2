// Any bytes as the log's first line: the name fits its field or the log is
// refused, and a refused log changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "editor/app/editor_reset.h"
#include "editor/files/log_backup.h"
#include "editor/ground/editor_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char line[512];
  size_t n = size < sizeof line - 1 ? size : sizeof line - 1;
  std::memcpy(line, data, n);
  line[n] = '\0';
  reset_editor();
  std::strcpy(document_name, "before");
  int rc = parse_log_line(line);
  if (std::memchr(document_name, '\0', NAME_CAP) == nullptr) std::abort();
  if (rc != 0 && (std::strcmp(document_name, "before") != 0 || read_only != 0 || resume_position != 64))
    std::abort();
  return 0;
}
