// The plain reference of a document body: its bytes in a string and every
// question of the position model answered by reading them from the start,
// one byte at a time, with the rules of body_text.h (a page break is an FF
// and the byte after it, whatever that is; lines_per_page 0 or less: pages
// end only at page breaks). Slow and obviously right, for comparing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

struct Place {
  int64_t page = 0;
  int64_t line = 0;
  bool operator==(const Place& o) const { return page == o.page && line == o.line; }
};

// Every line start of the body, in order, with its page and line.
struct LineStart {
  int64_t offset;
  Place place;
};

inline std::vector<LineStart> line_starts(const std::string& b, int lpp) {
  std::vector<LineStart> out{{0, {}}};
  Place s;
  for (size_t i = 0; i < b.size();) {
    char c = b[i];
    if (c == '\f') {
      ++s.page;
      s.line = 0;
      i = i + 2 < b.size() ? i + 2 : b.size();
      out.push_back({static_cast<int64_t>(i), s});
      continue;
    }
    ++i;
    if (c == '\n') {
      ++s.line;
      if (lpp > 0 && s.line == lpp) {
        ++s.page;
        s.line = 0;
      }
      out.push_back({static_cast<int64_t>(i), s});
    }
  }
  return out;
}

// The answers for one body, read once.
struct Lines {
  std::vector<LineStart> starts;
  Lines(const std::string& b, int lpp) : starts(line_starts(b, lpp)) {}

  // The last line start at or before at.
  const LineStart& holding(int64_t at) const {
    size_t lo = 0, hi = starts.size();
    while (hi - lo > 1) {
      size_t mid = (lo + hi) / 2;
      if (starts[mid].offset <= at) lo = mid;
      else hi = mid;
    }
    return starts[lo];
  }
  int64_t line_start(int64_t at) const { return holding(at).offset; }
  Place place(int64_t at) const { return holding(at).place; }
  // The first line start after at, or -1.
  int64_t next_line_start(int64_t at) const {
    for (size_t i = 0; i < starts.size(); ++i) {
      if (starts[i].offset > at) return starts[i].offset;
    }
    return -1;
  }
  // Where page begins, or -1.
  int64_t page_start(int64_t page) const {
    for (const LineStart& l : starts) {
      if (l.place.page >= page) return l.offset;
    }
    return -1;
  }
};

// The page count of the header: the last page counts when it holds a line
// break or a cell (two bytes other than CR), or when it is the only one.
inline int page_count(const std::string& b, int lpp) {
  std::vector<LineStart> starts = line_starts(b, lpp);
  const LineStart& last = starts.back();
  int cell_bytes = 0;
  for (size_t i = static_cast<size_t>(last.offset); i < b.size(); ++i) {
    if (b[i] != '\r') ++cell_bytes;
  }
  bool inside = last.place.line > 0 || cell_bytes >= 2;
  int64_t count = (last.place.page == 0 || inside) ? last.place.page + 1 : last.place.page;
  return static_cast<int>(count > 9999 ? 9999 : count);
}

}  // namespace reference
