// The cell-pattern search (see search.h). Sections: the window over the
// document, the forward and backward scans, the two searches.
#include "editor/document/search.h"

#include <cstring>

#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

namespace {

// ---- The window over the document ------------------------------------------

constexpr int32_t SEARCH_BLOCK_CAP = 256 * 1024;

struct SearchWindow {
  char data[SEARCH_BLOCK_CAP];
  int32_t base;  // offset of data[0]
  int32_t len;   // bytes held
};

SearchWindow window;

void window_load(int32_t at, int32_t end) {
  window.base = at;
  int32_t want = end - at < SEARCH_BLOCK_CAP ? end - at : SEARCH_BLOCK_CAP;
  window.len = want > 0 ? static_cast<int32_t>(store_read(&work, at, window.data, want)) : 0;
}

int pattern_length() {
  int n = static_cast<int>(strnlen(search_pattern, SEARCH_PATTERN_CAP));
  return n > SEARCH_PATTERN_MAX ? SEARCH_PATTERN_MAX : n;
}

// A pattern is cells: every byte 0x20 or above, so no match can cross a break.
bool pattern_usable(int n) {
  for (int i = 0; i < n; i++) {
    if (static_cast<unsigned char>(search_pattern[i]) < 0x20) return false;
  }
  return n > 0;
}

// A match counts when it starts on a cell of its line: an even offset from
// the line's start, before the line's first control byte (its cells end
// there: past a lone CR or on the byte after an FF the cursor cannot stand).
// The pattern holds no control byte, so such a match lies wholly in the
// line's cells.
bool on_a_cell(int32_t x) {
  StoreLine line = store_line_at(&work, store_line_start_of(&work, x));
  return ((x - line.start) & 1) == 0 && x < line.text_end;
}

// ---- The scans ---------------------------------------------------------------

// The first place of the pattern in the window at or after offset from, or
// -1.
int32_t window_match(int32_t from, int plen) {
  const char* p = window.data + (from - window.base);
  const char* stop = window.data + window.len;
  if (stop - p < plen) return -1;
  const void* m = memmem(p, static_cast<size_t>(stop - p), search_pattern, static_cast<size_t>(plen));
  return m == nullptr ? -1 : window.base + static_cast<int32_t>(static_cast<const char*>(m) - window.data);
}

// The first match at or after from, or -1. The pattern holds no break byte,
// so one memmem over a large window finds every candidate.
int32_t scan_forward(int32_t from, int plen) {
  int32_t end = document_length();
  for (int32_t q = from; q + plen <= end;) {
    window_load(q, end);
    for (int32_t x = window_match(window.base, plen); x >= 0; x = window_match(x + 1, plen)) {
      if (on_a_cell(x)) return x;
    }
    if (window.base + window.len >= end) break;
    // A match may start in the last plen - 1 bytes: keep them.
    q = window.base + window.len - (plen - 1);
  }
  return -1;
}

// The last match at or before limit, or -1.
int32_t scan_backward(int32_t limit, int plen) {
  int32_t end = document_length();
  int32_t e = limit + plen < end ? limit + plen : end;  // no match at or before limit reaches beyond
  while (e - BODY_START >= plen) {
    int32_t at = e - SEARCH_BLOCK_CAP < BODY_START ? BODY_START : e - SEARCH_BLOCK_CAP;
    window_load(at, e);
    int32_t best = -1;
    for (int32_t x = window_match(window.base, plen); x >= 0 && x <= limit; x = window_match(x + 1, plen)) {
      if (on_a_cell(x)) best = x;
    }
    if (best >= 0) return best;
    if (at == BODY_START) break;
    e = at + plen - 1;  // the window before, overlapping so that no match is cut
  }
  return -1;
}

// ---- The searches --------------------------------------------------------------

// The matched line becomes the current line, the cursor on the match.
void go_to_match(int32_t x) {
  locate_offset(x);
  if (settings.device_on == 1) show_line(3, 0);
  show_status(STATUS_POSITION);
}

}  // namespace

// The search from the cursor cell in either direction.
static void search_from_cursor(bool forward) {
  int plen = pattern_length();
  if (plen == 0) return;
  int32_t from = line_start + 2 * cursor_col;
  int32_t x = -1;
  if (pattern_usable(plen)) x = forward ? scan_forward(from, plen) : scan_backward(from, plen);
  if (x >= 0) {
    go_to_match(x);
  } else {
    show_message(MSG_NOT_FOUND);  // the cursor stays where it was
  }
}

void search_forward() { search_from_cursor(true); }

void search_backward() { search_from_cursor(false); }
