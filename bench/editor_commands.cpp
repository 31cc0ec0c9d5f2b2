// zodi-editorbench DOCUMENT PATTERN: the in-process figures of the editor's
// bench on a long working copy. Prints "name milliseconds" lines:
//   copy            copying the whole document once in memory (median of 21),
//                   the floor for any command that keeps the file current;
//   search_absent   search_forward from the first cell for a pattern that
//                   is nowhere in the document (median of 5); the search
//                   must end where it started.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/app/editor_reset.h"
#include "editor/display/kanji_dictionary.h"
#include "editor/display/line_display.h"
#include "editor/document/position.h"
#include "editor/document/search.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void discard(const char*, size_t) {}

// Reads the whole file; empty on failure.
std::vector<char> read_all(const char* path) {
  std::vector<char> bytes;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

double copy_ms(const std::vector<char>& doc) {
  std::vector<char> to(doc.size());
  std::vector<double> times;
  for (int i = 0; i < 21; i++) {
    auto a = Clock::now();
    std::memcpy(to.data(), doc.data(), doc.size());
    // Read one byte back so that the copy cannot be left out.
    volatile char keep = to[static_cast<size_t>(i) % to.size()];
    (void)keep;
    times.push_back(ms_between(a, Clock::now()));
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zodi-editorbench DOCUMENT PATTERN\n");
    return 2;
  }
  std::vector<char> doc = read_all(argv[1]);
  if (doc.size() <= static_cast<size_t>(BODY_START)) {
    std::fprintf(stderr, "zodi-editorbench: cannot read %s\n", argv[1]);
    return 1;
  }
  std::printf("copy %.4f\n", copy_ms(doc));

  reset_editor();
  set_screen_writer(discard);
  if (position_load(doc.data(), static_cast<int64_t>(doc.size())) != 0) return 1;
  std::snprintf(search_pattern, sizeof search_pattern, "%s", argv[2]);
  std::vector<double> times;
  for (int i = 0; i < 5; i++) {
    locate_offset(BODY_START);
    auto a = Clock::now();
    search_forward();
    times.push_back(ms_between(a, Clock::now()));
    if (line_start + 2 * cursor_col != BODY_START) {
      std::fprintf(stderr, "zodi-editorbench: the absent pattern was found at %d\n", line_start + 2 * cursor_col);
      return 1;
    }
  }
  std::printf("search_absent %.4f\n", median(times));
  return 0;
}
