// Feeds arbitrary bytes to the simulator's two readers: as the editor's
// packet stream (split where the first byte says) and as terminal keys.
// The display must stay within its capacity and every key decode must use
// at least one byte or ask for more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tools/devsim/device_wire.h"
#include "tools/devsim/sim_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SimDisplay display;
  SimReceiver receiver;
  sim_display_reset(&display);
  sim_receiver_reset(&receiver);
  size_t split = 1 + data[0] % (size > 1 ? size - 1 : 1);
  const uint8_t* bytes = data + 1;
  int count = static_cast<int>(size - 1);
  int first = static_cast<int>(split) < count ? static_cast<int>(split) : count;
  sim_receive(&receiver, &display, bytes, first);
  sim_receive(&receiver, &display, bytes + first, count - first);
  if (display.width < 0 || display.width > SIM_DISPLAY_CAP) std::abort();
  char text[2 * SIM_DISPLAY_CAP + 1];
  sim_display_text(&display, SIM_LAYOUT_COLUMN, text);

  SimKeyboard keyboard{};
  int at = 0;
  while (at < count) {
    SimKey key{};
    int used = sim_decode_key(bytes + at, count - at, true, &key);
    if (used <= 0 || used > count - at) std::abort();
    at += used;
    DeviceEvent event{};
    sim_key_action(&keyboard, key, &event);
  }
  return 0;
}
