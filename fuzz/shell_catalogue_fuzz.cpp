// Any bytes as the message catalogue and as the device message file: every
// message can be read and formatted with the values callers pass, and every
// device message and help line sent, within the buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>

#include "editor/app/editor_reset.h"
#include "editor/device/braille_output.h"
#include "editor/display/messages.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

namespace {
int sent = 0;
int sink(uint8_t) {
  ++sent;
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);  // the screen output is not looked at
    set_device_byte_sink(sink);
    return true;
  }();
  (void)once;
  reset_editor();
  FILE* cat = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  FILE* kgs = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  catalogue.file = cat;
  device_messages.file = kgs;
  char out[256];
  for (int n = 0; n < 170; ++n) {
    format_message(out, sizeof out, n, 7, 123456L, "text", 9);
    show_formatted(n, "a", -1, 2L);
  }
  settings.device_on = 1;
  settings.display_width = 40;
  ProgramMode = MODE_EDIT;
  device_help(0);
  for (int n = 0; n < 30; ++n) {
    std::snprintf(device_param, DEVICE_TEXT_CAP, " #%d", n);
    braille_number(device_param);
    device_message(n);
  }
  if (cat) std::fclose(cat);
  if (kgs) std::fclose(kgs);
  catalogue.file = device_messages.file = nullptr;
  return 0;
}
