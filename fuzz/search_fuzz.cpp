// Fuzzes the cell-pattern search on any working copy: both directions must
// find exactly the match a line-by-line reading finds (the first at or after
// the cursor, the last at or before it, on an even offset from its line's
// start), or report none and leave the cursor where it was.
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

namespace {

void discard(const char*, size_t) {}

// Line starts as a forward reading takes them: after an LF, and after the
// byte that follows an FF.
std::vector<int32_t> forward_line_starts(const std::string& file) {
  std::vector<int32_t> starts = {BODY_START};
  for (size_t i = BODY_START; i < file.size(); i++) {
    if (file[i] == '\n') starts.push_back(static_cast<int32_t>(i + 1));
    else if (file[i] == '\f' && i + 2 <= file.size()) starts.push_back(static_cast<int32_t>(++i + 1));
  }
  return starts;
}

// The start of the line holding x as a backward reading finds it.
int32_t backward_line_start(const std::string& file, int32_t x) {
  int32_t best = BODY_START;
  for (int32_t q = BODY_START; q < x; q++) {
    if (file[q] == '\n' && q + 1 > best) best = q + 1;
    if (file[q] == '\f' && q + 2 <= x && q + 2 > best) best = q + 2;
  }
  return best;
}

bool matches_at(const std::string& file, int32_t x, const std::string& pat) {
  return x + pat.size() <= file.size() && file.compare(x, pat.size(), pat) == 0;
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
  // A page break is FF and a space, as the editor writes it.
  for (size_t i = 2 + plen; i < size; i++) {
    uint8_t b = data[i];
    if (file.back() == '\f') file += ' ';
    else file += b == '\r' || b == '\n' || b == '\f' ? static_cast<char>(b) : fold(b);
  }
  reset_editor();
  set_screen_writer(discard);
  work_file = std::tmpfile();
  if (work_file == nullptr) return 0;
  std::fwrite(file.data(), 1, file.size(), work_file);
  std::fflush(work_file);

  // The cursor: a cell of one of the lines, as the main screen keeps it.
  std::vector<int32_t> starts = forward_line_starts(file);
  int32_t S = starts[data[0] % starts.size()];
  std::fseek(work_file, S, SEEK_SET);
  int cells = read_line(line_buffer, LINE_BUFFER_CAP, work_file);
  int16_t k = static_cast<int16_t>(count_cells(line_buffer));
  if (cells > 0 && k > 0) k = static_cast<int16_t>(data[0] % (k + 1));
  std::strcpy(search_pattern, pat.c_str());

  // Forward: the first x >= S + 2k with (x - its line start) even.
  int32_t want = -1;
  int32_t ls = S;
  for (int32_t x = S + 2 * k; x < static_cast<int32_t>(file.size()) && want < 0; x++) {
    if (file[x] == '\n') { ls = x + 1; continue; }
    if (file[x] == '\f') { ls = x + 2; x++; continue; }
    if (!pat.empty() && ((x - ls) & 1) == 0 && matches_at(file, x, pat)) want = x;
  }
  for (int dir = 0; dir < 2; dir++) {
    line_start = S;
    cursor_col = k;
    if (dir == 1) {
      // Backward: the last x <= S + 2k with (x - its line start) even.
      want = -1;
      // Earlier lines start where a backward reading finds them; the second
      // byte of a page break belongs to no line.
      for (int32_t x = S + 2 * k; x >= BODY_START && want < 0 && !pat.empty(); x--) {
        if (!matches_at(file, x, pat) || (x - 1 >= BODY_START && file[x - 1] == '\f')) continue;
        int32_t start = x >= S ? S : backward_line_start(file, x);
        if (((x - start) & 1) == 0) want = x;
      }
    }
    if (pat.empty()) break;
    if (dir == 0) search_forward();
    else search_backward();
    long at = std::ftell(work_file);
    int32_t expected = want >= 0 ? want : S + 2 * k;
    if (at != expected) std::abort();
  }
  console_flush();
  std::fclose(work_file);
  work_file = nullptr;
  set_screen_writer(nullptr);
  return 0;
}
