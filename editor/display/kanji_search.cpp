// The kanji dictionary and the cell-pattern search (see kanji_search.h).
// Sections: the dictionary's line pieces, the index, find_kanji; the block
// window over the working copy, the forward and backward scans, the two
// searches.
#include "editor/display/kanji_search.h"

#include <cstring>

#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"

char kanji_result[KANJI_RESULT_CAP];

// ---- Dictionary pieces -----------------------------------------------------
// The dictionary is read as the 128-byte line reader reads it: a piece ends
// after an LF or after 127 bytes. Blocks are read large; pieces are cut
// from them in memory.

constexpr int KANJI_BLOCK_CAP = 64 * 1024;

struct PieceReader {
  FILE* file;
  unsigned char block[KANJI_BLOCK_CAP];
  int len;     // bytes in block
  int pos;     // next byte to take
  long base;   // file offset of block[0]
};

static PieceReader piece_reader;

static void piece_reader_start(PieceReader* r, FILE* file, long offset) {
  r->file = file;
  r->len = r->pos = 0;
  r->base = offset;
  if (file != nullptr) std::fseek(file, offset, SEEK_SET);
}

// The next piece into piece (at most KANJI_LINE_CAP - 1 bytes, NUL added);
// its file offset in *offset. Returns its length, or -1 at the end.
static int next_piece(PieceReader* r, char* piece, long* offset) {
  int n = 0;
  *offset = r->base + r->pos;
  while (n < KANJI_LINE_CAP - 1) {
    if (r->pos == r->len) {
      r->base += r->len;
      r->pos = 0;
      r->len = r->file != nullptr ? static_cast<int>(std::fread(r->block, 1, KANJI_BLOCK_CAP, r->file)) : 0;
      if (r->len <= 0) {
        r->len = 0;
        break;
      }
    }
    int take = r->len - r->pos;
    if (take > KANJI_LINE_CAP - 1 - n) take = KANJI_LINE_CAP - 1 - n;
    const unsigned char* from = r->block + r->pos;
    const void* lf = std::memchr(from, '\n', static_cast<size_t>(take));
    if (lf != nullptr) take = static_cast<int>(static_cast<const unsigned char*>(lf) - from) + 1;
    std::memcpy(piece + n, from, static_cast<size_t>(take));
    n += take;
    r->pos += take;
    if (lf != nullptr) break;
  }
  piece[n] = '\0';
  return n > 0 ? n : -1;
}

// The key of a piece: its bytes from 2 up to the first CR, LF or NUL.
// Returns the key's length, or -1 when the piece has fewer than two bytes.
static int piece_key(const char* piece, const char** key) {
  int n = static_cast<int>(std::strcspn(piece, "\r\n"));
  if (n < 2) return -1;
  *key = piece + 2;
  return n - 2;
}

// ---- The index -------------------------------------------------------------

constexpr int KANJI_INDEX_SLOTS = 2 * KANJI_INDEX_CAPACITY;  // a power of two

struct KanjiEntry {
  uint8_t used;
  uint8_t key_len;
  char key[KANJI_GROUP_MAX];
  char kanji[2];
};

static KanjiEntry kanji_index[KANJI_INDEX_SLOTS];
static int kanji_count = 0;
static FILE* indexed_file = nullptr;  // the file the index was built from
static bool index_built = false;
static long kanji_rest_offset = -1;   // where the index stopped when it filled up; -1 whole file

static unsigned key_hash(const char* key, int n) {
  unsigned h = 2166136261u;
  for (int i = 0; i < n; i++) h = (h ^ static_cast<unsigned char>(key[i])) * 16777619u;
  return (h ^ static_cast<unsigned>(n)) & (KANJI_INDEX_SLOTS - 1);
}

// The slot holding key, or the empty slot where it belongs.
static KanjiEntry* index_slot(const char* key, int n) {
  unsigned i = key_hash(key, n);
  while (kanji_index[i].used &&
         !(kanji_index[i].key_len == n && std::memcmp(kanji_index[i].key, key, static_cast<size_t>(n)) == 0)) {
    i = (i + 1) & (KANJI_INDEX_SLOTS - 1);
  }
  return &kanji_index[i];
}

void reset_kanji_search() {
  std::memset(kanji_index, 0, sizeof kanji_index);
  kanji_count = 0;
  indexed_file = nullptr;
  index_built = false;
  kanji_rest_offset = -1;
  kanji_result[0] = '\0';
}

int load_kanji_dictionary(FILE* file) {
  reset_kanji_search();
  indexed_file = file;
  index_built = true;
  if (file == nullptr) return KANJI_OK;
  piece_reader_start(&piece_reader, file, 0);
  char piece[KANJI_LINE_CAP];
  long offset = 0;
  while (next_piece(&piece_reader, piece, &offset) >= 0) {
    const char* key = nullptr;
    int n = piece_key(piece, &key);
    if (n != 2 && n != 4 && n != 6) continue;  // only groups of one to three cells are looked up
    KanjiEntry* e = index_slot(key, n);
    if (e->used) continue;  // an earlier line has these cells: it wins
    if (kanji_count == KANJI_INDEX_CAPACITY) {
      kanji_rest_offset = offset;
      break;
    }
    e->used = 1;
    e->key_len = static_cast<uint8_t>(n);
    std::memcpy(e->key, key, static_cast<size_t>(n));
    e->kanji[0] = piece[0];
    e->kanji[1] = piece[1];
    kanji_count++;
  }
  bool failed = std::ferror(file) != 0;
  std::clearerr(file);
  return failed ? KANJI_READ_FAILED : KANJI_OK;
}

// The kanji of key in the part of the file the index does not cover.
static bool scan_rest(const char* key, int n, char* kanji) {
  piece_reader_start(&piece_reader, indexed_file, kanji_rest_offset);
  char piece[KANJI_LINE_CAP];
  long offset = 0;
  while (next_piece(&piece_reader, piece, &offset) >= 0) {
    const char* k = nullptr;
    if (piece_key(piece, &k) == n && std::memcmp(k, key, static_cast<size_t>(n)) == 0) {
      kanji[0] = piece[0];
      kanji[1] = piece[1];
      return true;
    }
  }
  return false;
}

// Byte length of the group of 8-dot cells starting at p; 0 when none starts there.
static int group_length(const char* p) {
  if (p[0] == ' ') return 0;
  if (p[1] == '1') return 2;
  if (p[1] != '0') return 0;
  int n = 2;
  for (const char* c = p + 2; static_cast<unsigned char>(c[0]) >= 0x20 && static_cast<unsigned char>(c[1]) >= 0x20;
       c += 2) {
    n += 2;
    if (c[1] == '!' || n > KANJI_GROUP_MAX) break;
  }
  return n;
}

int find_kanji(const char* p) {
  kanji_result[0] = '\0';
  if (!index_built || indexed_file != kanji_file) (void)load_kanji_dictionary(kanji_file);
  int n = group_length(p);
  if (n == 0 || n > KANJI_GROUP_MAX) return 0;
  char kanji[2];
  KanjiEntry* e = index_slot(p, n);
  if (e->used) {
    kanji[0] = e->kanji[0];
    kanji[1] = e->kanji[1];
  } else if (kanji_rest_offset < 0 || !scan_rest(p, n, kanji)) {
    return 0;
  }
  kanji_result[0] = kanji[0];
  kanji_result[1] = kanji[1];
  std::memset(kanji_result + 2, ' ', static_cast<size_t>(n - 2));
  kanji_result[n] = '\0';
  return n;
}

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
  show_message(124);
  std::fseek(work_file, S + 2 * k, SEEK_SET);
  locate_offset(S + 2 * k);
  cursor_col = k;
}

static int32_t working_copy_end() {
  std::fseek(work_file, 0, SEEK_END);
  long n = std::ftell(work_file);
  return n < 0 ? 0 : static_cast<int32_t>(n);
}

void search_forward() {
  int plen = pattern_length();
  if (work_file == nullptr || plen == 0) return;
  int32_t S = line_start;
  int16_t k = cursor_col;
  int32_t match_line = S;
  int32_t x = pattern_usable(plen) ? scan_forward(S + 2 * k, S, plen, &match_line) : -1;
  if (x >= 0) go_to_match(x, match_line);
  else search_failed(S, k);
}

void search_backward() {
  int plen = pattern_length();
  if (work_file == nullptr || plen == 0) return;
  int32_t S = line_start;
  int16_t k = cursor_col;
  int32_t match_line = S;
  int32_t x = pattern_usable(plen) ? scan_backward(S, S + 2 * k, plen, working_copy_end(), &match_line) : -1;
  if (x >= 0) go_to_match(x, match_line);
  else search_failed(S, k);
}
