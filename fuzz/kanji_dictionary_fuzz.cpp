// Fuzzes the kanji dictionary reader: any bytes as zodikan.dic. The index
// must answer every lookup exactly as reading the file line by line with a
// 128-byte buffer would (first matching line wins), and never crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/app/editor_reset.h"
#include "editor/display/kanji_dictionary.h"
#include "editor/ground/editor_state.h"

namespace {

// The file's lines as fgets with 128 bytes gives them, each cut at its first
// CR, LF or NUL.
std::vector<std::string> reference_lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < size) {
    size_t n = 0;
    while (at + n < size && n < 127) {
      n++;
      if (data[at + n - 1] == '\n') break;
    }
    std::string piece(reinterpret_cast<const char*>(data + at), n);
    piece = piece.substr(0, piece.find_first_of(std::string("\r\n\0", 3)));
    lines.push_back(piece);
    at += n;
  }
  return lines;
}

// The group at p as the line display sees it; 0 when none.
size_t reference_group(const char* p) {
  if (p[0] == ' ') return 0;
  if (p[1] == '1') return 2;
  if (p[1] != '0') return 0;
  size_t n = 2;
  for (const char* c = p + 2; static_cast<unsigned char>(c[0]) >= 0x20 && static_cast<unsigned char>(c[1]) >= 0x20; c += 2) {
    n += 2;
    if (c[1] == '!') break;
  }
  return n <= 6 ? n : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fflush(f);
  kanji_file = f;
  if (load_kanji_dictionary(f) != KANJI_DICT_OK) std::abort();
  std::vector<std::string> lines = reference_lines(data, size);
  // Probe with every line's cells (and the same followed by a line end).
  for (size_t i = 0; i < lines.size() && i < 64; i++) {
    if (lines[i].size() < 2) continue;
    std::string query = lines[i].substr(2) + "\r\n";
    size_t n = reference_group(query.c_str());
    std::string expected;
    if (n > 0) {
      for (const std::string& l : lines) {
        if (l.size() >= 2 && l.compare(2, std::string::npos, query, 0, n) == 0) {
          expected = l.substr(0, 2) + std::string(n - 2, ' ');
          break;
        }
      }
    }
    int got = find_kanji(query.c_str());
    if (static_cast<size_t>(got) != expected.size() || expected != std::string(kanji_result, static_cast<size_t>(got)))
      std::abort();
  }
  kanji_file = nullptr;
  reset_editor();
  std::fclose(f);
  return 0;
}
