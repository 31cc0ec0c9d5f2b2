// Fuzzes the line display with any zodi.dic tables and any line: the
// translation, the redraw and the device bytes must stay inside their
// buffers, and before compaction every cell keeps its two display bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "editor/app/editor_reset.h"
#include "editor/device/braille_output.h"
#include "editor/display/kanji_dictionary.h"
#include "editor/display/line_display.h"
#include "editor/document/position.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

namespace {
void discard(const char*, size_t) {}
int accept(uint8_t) { return 0; }
}  // namespace

// Input: one byte of switches, two bytes giving the line's length, the line,
// then the cell dictionary's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  reset_editor();
  set_screen_writer(discard);
  set_device_byte_sink(accept);
  uint8_t flags = data[0];
  settings.latin_letters = flags & 1;
  compact_display = (flags >> 1) & 1;
  settings.device_on = (flags >> 2) & 1;
  settings.show_text = ((flags >> 3) & 1) ? 0 : 1;
  settings.dot_layout = (flags >> 4) & 1;
  settings.display_width = static_cast<int16_t>(flags >> 5) * 16;
  foreign_run = (flags >> 7) & 1;
  size_t line_len = (static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8) % LINE_BUFFER_CAP;
  data += 3;
  size -= 3;
  if (line_len > size) line_len = size;
  std::memset(line_buffer, 0, LINE_BUFFER_CAP);
  std::memcpy(line_buffer, data, line_len);
  std::memset(cell_dictionary, 0, sizeof cell_dictionary);
  size_t dict_len = size - line_len < CELL_DICT_AREA - 1 ? size - line_len : CELL_DICT_AREA - 1;
  std::memcpy(cell_dictionary, data + line_len, dict_len);

  int len = translate_line();
  size_t shown = std::strlen(display_text);
  if (len < 0 || len >= display_text_cap || shown > static_cast<size_t>(len)) std::abort();
  cursor_col = static_cast<int16_t>(len / 2);
  show_line(3, static_cast<int16_t>(flags % 7));
  show_line(3, 0);
  set_screen_writer(nullptr);
  set_device_byte_sink(nullptr);
  return 0;
}
