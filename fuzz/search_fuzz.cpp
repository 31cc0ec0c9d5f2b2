// Fuzzes the cell-pattern search on any document: both directions must find
// exactly the match a plain reading finds (the first at or after the cursor,
// the last at or before it, on a cell of its line), or report none and
// leave the cursor where it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/app/editor_reset.h"
#include "editor/display/line_display.h"
#include "editor/document/position.h"
#include "editor/document/search.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "platform/console_out.h"
#include "tests/editor/document/reference_body.h"

namespace {

void discard(const char*, size_t) {}

bool matches_at(const std::string& file, int32_t x, const std::string& pat) {
  return x + pat.size() <= file.size() && file.compare(x, pat.size(), pat) == 0;
}

// A match counts on a cell of its line: an even offset from the line's
// start, before the line's first control byte (CR, LF or FF), where its
// cells end.
bool on_a_cell(const std::string& file, const reference::Lines& lines, int32_t x) {
  int64_t ls = lines.line_start(x - BODY_START) + BODY_START;
  if (((x - ls) & 1) != 0) return false;
  for (int64_t i = ls; i < x; i++) {
    if (static_cast<unsigned char>(file[i]) < 0x20) return false;
  }
  return true;
}

}  // namespace

// Input: the cursor's cell (one byte), the pattern's length in cells (one
// byte), the pattern, then the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t plen = 2 * (data[1] % 5);  // up to four cells
  if (size < 2 + plen) return 0;
  // The pattern is cells and the body holds only what the body check lets
  // into a working copy: other bytes are folded into cell characters.
  auto fold = [](uint8_t b) { return static_cast<char>(b >= 0x20 && b <= 0x5F ? b : 0x20 + b % 64); };
  std::string pat;
  for (size_t i = 0; i < plen; i++) pat += fold(data[2 + i]);
  std::string file = std::string(54, ' ') + "00013218\r\n";
  // Every byte a body may hold, page breaks followed by anything.
  for (size_t i = 2 + plen; i < size; i++) {
    uint8_t b = data[i];
    file += b == '\r' || b == '\n' || b == '\f' ? static_cast<char>(b) : fold(b);
  }
  reset_editor();
  set_screen_writer(discard);
  if (position_load(file.data(), static_cast<int64_t>(file.size())) != 0) std::abort();
  reference::Lines lines(file.substr(BODY_START), 18);

  // The cursor: a cell of one of the lines, as the screens keep it.
  int32_t S = static_cast<int32_t>(lines.starts[data[0] % lines.starts.size()].offset) + BODY_START;
  go_line(S, data[0]);
  int32_t k = cursor_col;
  std::strcpy(search_pattern, pat.c_str());
  int32_t end = static_cast<int32_t>(file.size());
  for (int dir = 0; dir < 2 && !pat.empty(); dir++) {
    go_line(S, k);
    int32_t want = -1;
    if (dir == 0) {
      for (int32_t x = S + 2 * k; x < end && want < 0; x++) {
        if (matches_at(file, x, pat) && on_a_cell(file, lines, x)) want = x;
      }
      search_forward();
    } else {
      for (int32_t x = S + 2 * k; x >= BODY_START && want < 0; x--) {
        if (matches_at(file, x, pat) && on_a_cell(file, lines, x)) want = x;
      }
      search_backward();
    }
    int32_t expected = want >= 0 ? want : S + 2 * k;
    if (line_start + 2 * cursor_col != expected || position_check() != 0) std::abort();
  }
  console_flush();
  set_screen_writer(nullptr);
  return 0;
}
