// Kanji groups of zodikan.dic (see kanji_groups.h).
#include "translate/kanji_groups.h"

#include <cstdio>

#include "platform/file.h"
#include "platform/sjis_decode.h"
#include "translate/utf8_text.h"

// Reads the whole dictionary into memory, then splits it at line feeds and turns each usable line
// into one table entry, keyed by the kanji's code point. Parsing starts only after a read without
// error, so a failed read leaves the caller's table as it was. The table is not cleared first, so
// an entry already in it also wins over the file's.
void parse_kanji_groups(const std::string& bytes, KanjiGroups* out) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    if (nl == std::string::npos) nl = bytes.size();
    std::string line = bytes.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Two bytes of kanji, then two characters for each cell: 8 bytes hold three cells.
    if (line.size() < 4 || (line.size() - 2) % 2 != 0) continue;
    std::string kanji;
    size_t bad = 0;
    if (sjis_decode(line.data(), 2, &kanji, &bad) != SJIS_DECODE_OK) continue;
    size_t i = 0;
    char32_t cp = next_code_point(kanji, &i);
    if (i != kanji.size() || out->cells.count(cp)) continue;
    BrailleLine cells;
    bool ok = true;
    for (size_t k = 2; k + 1 < line.size() + 1 && k < line.size(); k += 2) {
      Cell c;
      if (!cell_from_code(line[k], line[k + 1], &c)) ok = false;
      cells.push_back(c);
    }
    if (ok && !cells.empty()) out->cells.emplace(cp, std::move(cells));
  }
}

int read_kanji_groups(const char* path, KanjiGroups* out) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return KANJI_MISSING;
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return KANJI_MISSING;
  parse_kanji_groups(bytes, out);
  return KANJI_OK;
}
