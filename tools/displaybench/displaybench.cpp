// zodi-displaybench DOCUMENT: times the display area's work on a large
// working copy, as the editor does it: the forward search from the first
// cell to a pattern on the last line, the backward search from the last
// line to one on the first, the kanji index of the kit's zodikan.dic, and
// show_line on a line of kanji and kana. Prints "name milliseconds" lines.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/app/editor_reset.h"
#include "editor/display/kanji_dictionary.h"
#include "editor/display/line_display.h"
#include "editor/document/position.h"
#include "editor/document/search.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void discard(const char*, size_t) {}

void at_offset(int32_t offset) { locate_offset(offset); }

// The whole file, or empty.
std::string read_all(const char* path) {
  std::string bytes;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zodi-displaybench DOCUMENT [KANJI_DICTIONARY]\n");
    return 2;
  }
  reset_editor();
  set_screen_writer(discard);
  std::string document = read_all(argv[1]);
  if (document.empty() || position_load(document.data(), static_cast<int64_t>(document.size())) != 0) {
    std::fprintf(stderr, "zodi-displaybench: cannot open %s\n", argv[1]);
    return 1;
  }
  // The pattern stands once at the start of the last line and once at cell 1
  // of the first; each search starts just past the other one.
  std::strcpy(search_pattern, "K K K ");
  at_offset(BODY_START + 8);
  auto t = std::chrono::steady_clock::now();
  search_forward();
  std::printf("search_forward %.3f\n", ms_since(t));
  long found_forward = line_start + 2 * cursor_col;

  at_offset(static_cast<int32_t>(found_forward - 4));
  t = std::chrono::steady_clock::now();
  search_backward();
  std::printf("search_backward %.3f\n", ms_since(t));
  long found_backward = line_start + 2 * cursor_col;
  if (found_forward <= BODY_START || found_backward != BODY_START + 2) {
    std::fprintf(stderr, "zodi-displaybench: matches not found (%ld, %ld)\n", found_forward, found_backward);
    return 1;
  }

  if (argc > 2) {
    kanji_file = std::fopen(argv[2], "rb");
    if (kanji_file == nullptr) return 1;
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; i++) (void)load_kanji_dictionary(kanji_file);
    std::printf("kanji_index_x10 %.3f\n", ms_since(t));
    std::strcpy(line_buffer, "81<0\\!80; I!A B C # A B ; A B 7 7 \r\n");
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; i++) show_line(3, i % 8);
    std::printf("show_line_x10000 %.3f\n", ms_since(t));
  }
  return 0;
}
