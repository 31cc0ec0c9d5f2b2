// Feeds arbitrary bytes from the device to device_read_key, on a line and
// display chosen by the first bytes, and checks that the cursor stays on the
// line and every packet sent back is a whole cells or cursor packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "editor/app/editor_reset.h"
#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/document/position.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

namespace {

const uint8_t* input;
size_t input_left;

int waiting() { return input_left > 0 ? static_cast<int>(input_left > 512 ? 512 : input_left) : 0; }
uint8_t take() {
  --input_left;
  return *input++;
}
void pause() {}
const DeviceLink fuzz_link = {waiting, take, pause};

uint8_t sent[1 << 16];
size_t sent_count;
int sink(uint8_t b) {
  if (sent_count >= sizeof sent) return 1;
  sent[sent_count++] = b;
  return 0;
}

// Every packet the editor sent is FF FF, cells (display_width bytes) or
// cursor (2 bytes), in one piece.
void check_sent(int width) {
  size_t i = 0;
  while (i < sent_count) {
    if (i + 6 > sent_count || sent[i] != 0xFF || sent[i + 1] != 0xFF) std::abort();
    size_t length = sent[i + 4] | (sent[i + 5] << 8);
    if (sent[i + 2] == 0x31 && length != static_cast<size_t>(width)) std::abort();
    if (sent[i + 2] == 0x33 && length != 2) std::abort();
    i += 6 + length;
  }
  if (i != sent_count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  reset_editor();
  settings.device_on = 1;
  settings.device_keys = 1;
  settings.display_width = static_cast<int16_t>(1 + data[0] % 127);
  settings.dot_layout = data[1] & 1;
  int cells = data[2] % 200;
  for (int i = 0; i < cells; ++i) std::memcpy(line_buffer + 2 * i, "A ", 2);
  line_buffer[2 * cells] = '\0';
  cursor_col = 0;
  set_device_link(&fuzz_link);
  set_device_byte_sink(sink);
  sent_count = 0;
  input = data + 3;
  input_left = size - 3;
  while (input_left > 0) {
    ProgramMode = MODE_EDIT;
    apply_device_key(device_read_key());
    if (cursor_col < 0 || cursor_col > line_cells) std::abort();
  }
  check_sent(settings.display_width);
  reset_editor();
  return 0;
}
