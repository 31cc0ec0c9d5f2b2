// The cell-pattern search (see search.h). Sections: the block window over
// the working copy, the forward and backward scans, the two searches.
#include "editor/document/search.h"

#include <cstring>

#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

// ---- The block window over the working copy -------------------------------
// Line starts follow the position model: offset 64, the byte after an LF, or
// the byte after the second byte of a page break (FF and the byte after it).

constexpr int SEARCH_BLOCK_CAP = 256 * 1024;

struct SearchWindow {
  unsigned char data[SEARCH_BLOCK_CAP];
  int32_t base;  // file offset of data[0]
  int32_t len;   // bytes held
};

static SearchWindow window;

static void window_load(int32_t at) {
  window.base = at;
  window.len = 0;
  if (std::fseek(work_file, at, SEEK_SET) != 0) return;
  window.len = static_cast<int32_t>(std::fread(window.data, 1, SEARCH_BLOCK_CAP, work_file));
}

static bool window_covers(int32_t lo, int32_t hi) {
  return lo >= window.base && hi <= window.base + window.len;
}

// Makes the window hold [lo, hi) (hi - lo <= SEARCH_BLOCK_CAP), reading a
// block that ends at hi so that earlier lines come with it.
static void window_hold_before(int32_t lo, int32_t hi) {
  if (window_covers(lo, hi)) return;
  int32_t at = hi - SEARCH_BLOCK_CAP;
  if (at < BODY_START) at = BODY_START;
  if (at > lo) at = lo;
  window_load(at);
}

static const unsigned char* at_offset(int32_t offset) { return window.data + (offset - window.base); }

static const char* pattern_bytes() { return search_pattern; }

static int pattern_length() {
  int n = static_cast<int>(strnlen(search_pattern, SEARCH_PATTERN_CAP));
  return n > SEARCH_PATTERN_MAX ? SEARCH_PATTERN_MAX : n;
}

// A pattern is cells: every byte 0x20 or above, so no match can cross a break.
static bool pattern_usable(int n) {
  for (int i = 0; i < n; i++) {
    if (static_cast<unsigned char>(search_pattern[i]) < 0x20) return false;
  }
  return n > 0;
}

static bool on_cell_boundary(int32_t x, int32_t ls) { return x >= ls && ((x - ls) & 1) == 0; }

// ---- Forward ---------------------------------------------------------------

// The walk from q (a place the forward reading stands on, in the line that
// starts at *ls) to t, within the window: the place it stands on at or
// after t, with *ls the start of its line. After any LF the next byte starts
// a line (also an LF taken as a page break's second byte), so only the page
// breaks after the last LF need walking.
static int32_t walk_forward(int32_t q, int32_t t, int32_t* ls) {
  int32_t start = q;
  if (t > q) {
    const void* lf = memrchr(at_offset(q), '\n', static_cast<size_t>(t - q));
    if (lf != nullptr) {
      start = q + static_cast<int32_t>(static_cast<const unsigned char*>(lf) - at_offset(q)) + 1;
      *ls = start;
    }
  }
  while (start < t) {
    const void* ff = std::memchr(at_offset(start), '\f', static_cast<size_t>(t - start));
    if (ff == nullptr) break;
    start += static_cast<int32_t>(static_cast<const unsigned char*>(ff) - at_offset(start)) + 2;
    *ls = start;
  }
  return start > t ? start : t;
}

// The first match at or after from, on a cell boundary of its line; the
// line's start in *match_line. -1 when there is none. ls is the start of the
// line holding from. The pattern holds no break byte, so one memmem over the
// whole window finds every candidate; the line of a candidate is found from
// the breaks before it only then.
static int32_t scan_forward(int32_t from, int32_t ls, int plen, int32_t* match_line) {
  const char* pat = pattern_bytes();
  int32_t q = from;
  window_load(q);
  for (;;) {
    if (!window_covers(q, q + 1)) {
      window_load(q);
      if (window.len == 0) return -1;
    }
    int32_t end = window.base + window.len;
    const void* m = memmem(at_offset(q), static_cast<size_t>(end - q), pat, static_cast<size_t>(plen));
    if (m == nullptr) {
      if (window.len < SEARCH_BLOCK_CAP) return -1;  // the end of the working copy
      // A match may start in the last plen - 1 bytes: keep them.
      int32_t t = end - (plen - 1) > q ? end - (plen - 1) : q;
      q = walk_forward(q, t, &ls);
      window_load(q);
      if (window.len == 0) return -1;
      continue;
    }
    int32_t x = window.base + static_cast<int32_t>(static_cast<const unsigned char*>(m) - window.data);
    q = walk_forward(q, x, &ls);
    if (q == x && on_cell_boundary(x, ls)) {
      *match_line = ls;
      return x;
    }
    // An odd offset, or the second byte of a page break: on from the next
    // byte (a cell byte, so the line goes on).
    if (q == x) ++q;
  }
}

// ---- Backward --------------------------------------------------------------

// The start of the line whose text ends at e (exclusive): after the last LF
// before e, or two bytes after the last FF before e - 1, or 64.
static int32_t line_start_before(int32_t e) {
  int32_t hi = e;
  while (hi > BODY_START) {
    // Search what the window holds before hi; read a block ending there first
    // when it holds nothing of it.
    if (!window_covers(hi - 1, hi)) {
      window_hold_before(hi - SEARCH_BLOCK_CAP < BODY_START ? BODY_START : hi - SEARCH_BLOCK_CAP, hi);
    }
    int32_t lo = window.base < BODY_START ? BODY_START : window.base;
    const unsigned char* base = at_offset(lo);
    const void* lf = memrchr(base, '\n', static_cast<size_t>(hi - lo));
    int32_t best = -1;
    if (lf != nullptr) best = lo + static_cast<int32_t>(static_cast<const unsigned char*>(lf) - base) + 1;
    // Only a page break after that LF can start the line later.
    int32_t ff_lo = best > lo ? best - 1 : lo;
    int32_t ff_hi = hi < e - 1 ? hi : e - 1;
    const void* ff = ff_hi > ff_lo ? memrchr(at_offset(ff_lo), '\f', static_cast<size_t>(ff_hi - ff_lo)) : nullptr;
    if (ff != nullptr) {
      int32_t f = ff_lo + static_cast<int32_t>(static_cast<const unsigned char*>(ff) - at_offset(ff_lo)) + 2;
      if (f > best) best = f;
    }
    if (best >= 0) return best;
    hi = lo;
  }
  return BODY_START;
}

// The last match in the line text [ls, e) that starts at or before limit on
// a cell boundary; -1 when there is none.
static int32_t last_match_in_line(int32_t ls, int32_t e, int32_t limit, int plen) {
  const char* pat = pattern_bytes();
  int32_t best = -1;
  int32_t chunk = ls;
  while (e - chunk >= plen && chunk <= limit) {
    int32_t hi = e - chunk > SEARCH_BLOCK_CAP ? chunk + SEARCH_BLOCK_CAP : e;
    window_hold_before(chunk, hi);
    for (int32_t s = chunk; hi - s >= plen && s <= limit;) {
      const void* m = memmem(at_offset(s), static_cast<size_t>(hi - s), pat, static_cast<size_t>(plen));
      if (m == nullptr) break;
      int32_t x = window.base + static_cast<int32_t>(static_cast<const unsigned char*>(m) - window.data);
      if (x > limit) break;
      if (on_cell_boundary(x, ls)) best = x;
      s = x + 1;
    }
    if (hi == e) break;
    chunk = hi - (plen - 1);
  }
  return best;
}

// The end (exclusive) of the text of the line before the one starting at ls:
// its LF, or the FF of its page break.
static int32_t previous_line_end(int32_t ls) {
  int32_t lo = ls - 2 < BODY_START ? BODY_START : ls - 2;
  window_hold_before(lo, ls);
  if (ls - 1 >= BODY_START && *at_offset(ls - 1) == '\n') return ls - 1;
  if (ls - 2 >= BODY_START && *at_offset(ls - 2) == '\f') return ls - 2;
  return ls;
}

// The last match at or before limit, on a cell boundary of its line; the
// line's start in *match_line. S is the start of the line holding limit.
static int32_t scan_backward(int32_t S, int32_t limit, int plen, int32_t file_end, int32_t* match_line) {
  int32_t ls = S;
  // A match starting at or before limit lies in the current line: the
  // pattern holds no break byte.
  int32_t e = limit + plen < file_end ? limit + plen : file_end;
  window.len = 0;  // the working copy may have changed since the last search
  for (;;) {
    int32_t x = last_match_in_line(ls, e, limit, plen);
    if (x >= 0) {
      *match_line = ls;
      return x;
    }
    if (ls <= BODY_START) return -1;
    e = previous_line_end(ls);
    ls = line_start_before(e);
    limit = e;
  }
}

// ---- The searches ----------------------------------------------------------

// The matched line into line_buffer, the working copy at the match.
static void go_to_match(int32_t x, int32_t match_line) {
  std::fseek(work_file, match_line, SEEK_SET);
  line_cells = static_cast<int16_t>(read_line(line_buffer, LINE_BUFFER_CAP, work_file) > 0 ? count_cells(line_buffer) : 0);
  std::fseek(work_file, x, SEEK_SET);
  locate_offset(x);
  line_start = match_line;
  if (settings.device_on == 1) show_line(3, 0);
  show_status(STATUS_POSITION);
}

// No match: message 124, and the cursor stays where it was.
static void search_failed(int32_t S, int16_t k) {
  show_message(MSG_NOT_FOUND);
  std::fseek(work_file, S + 2 * k, SEEK_SET);
  locate_offset(S + 2 * k);
  cursor_col = k;
}

static int32_t working_copy_end() {
  std::fseek(work_file, 0, SEEK_END);
  long n = std::ftell(work_file);
  return n < 0 ? 0 : static_cast<int32_t>(n);
}

// The search from the cursor cell in either direction.
static void search_from_cursor(bool forward) {
  int plen = pattern_length();
  if (work_file == nullptr || plen == 0) return;
  int32_t S = line_start;
  int16_t k = cursor_col;
  int32_t match_line = S;
  int32_t x = -1;
  if (pattern_usable(plen)) {
    x = forward ? scan_forward(S + 2 * k, S, plen, &match_line)
                : scan_backward(S, S + 2 * k, plen, working_copy_end(), &match_line);
  }
  if (x >= 0) go_to_match(x, match_line);
  else search_failed(S, k);
}

void search_forward() { search_from_cursor(true); }

void search_backward() { search_from_cursor(false); }
