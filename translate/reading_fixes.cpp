// Reading fixes (see reading_fixes.h).
#include "translate/reading_fixes.h"

#include <cstdio>
#include <sstream>

#include "platform/file.h"

// Reads one fix a line and merges it into out, without clearing what is there; the first line of a
// wrong shape stops the parse, and the fixes of the lines before it stay. A CR at a line's end
// counts as a blank to the field reads.
int parse_reading_fixes(const std::string& text, const char* name, ReadingFixes* out, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string print, from, to, extra;
    if (!(fields >> print)) continue;
    // A fourth field is as wrong as a missing one.
    if (!(fields >> from >> to) || (fields >> extra)) {
      *error = std::string(name) + ":" + std::to_string(n) + ": a fix is a print form and two kana readings";
      return READINGS_BAD;
    }
    std::vector<ReadingFix>& fixes = out->by_print[print];
    // A repeated print and kana pair takes the later reading but keeps its place, and the prefix
    // search in reading_fix goes by that order.
    bool replaced = false;
    for (ReadingFix& f : fixes)
      if (f.from == from) f.to = to, replaced = true;
    if (!replaced) fixes.push_back({from, to});
  }
  return READINGS_OK;
}

int read_reading_fixes(const char* path, ReadingFixes* out, std::string* error) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return READINGS_MISSING;
  std::string text;
  char buf[8192];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  std::fclose(f);
  return parse_reading_fixes(text, path, out, error);
}

bool reading_fix(const ReadingFixes& fixes, std::string_view print, std::string_view base, std::string_view kana,
                 std::string* out) {
  auto it = fixes.by_print.find(print);
  if (it != fixes.by_print.end()) {
    for (const ReadingFix& f : it->second)
      if (f.from == kana) {
        *out = f.to;
        return true;
      }
  }
  // When the print is the dictionary form itself, only a whole-kana match counts.
  if (base.empty() || base == print) return false;
  it = fixes.by_print.find(base);
  if (it == fixes.by_print.end()) return false;
  for (const ReadingFix& f : it->second)
    if (kana.starts_with(f.from)) {
      out->assign(f.to);
      // Sizes are in bytes: for ホドケル the 9 of ホドケ are skipped and ル follows トケ. kana must not view
      // *out, already overwritten here.
      out->append(kana.substr(f.from.size()));
      return true;
    }
  return false;
}
