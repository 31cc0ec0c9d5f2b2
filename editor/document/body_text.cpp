// The document body in chunks with its line and page index (see body_text.h).
#include "editor/document/body_text.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char LF = '\n';
constexpr char FF = '\f';
constexpr char CR = '\r';
// A chunk filled at load keeps room for typing; chunks cut from an edited
// stretch are three quarters full; a chunk below an eighth joins a neighbour.
constexpr int32_t LOAD_FILL = BODY_CHUNK_CAP - 1024;
constexpr int32_t SPLIT_FILL = BODY_CHUNK_CAP * 3 / 4;
constexpr int32_t MERGE_BELOW = BODY_CHUNK_CAP / 8;

const BodySummary EMPTY_SUMMARY = {0, 0, 0, 0, 0, 0};

int64_t pages_of(int64_t lines, int32_t lpp) { return lpp > 0 ? lines / lpp : 0; }

// Eight bytes at a time (a memchr per line break is slow where lines are
// short): a byte of x ^ LFs is zero exactly where an LF stands, and the
// sum below sets the top bit of each byte that is not zero.
int64_t count_lf(const char* p, int64_t n) {
  constexpr uint64_t ONES = 0x0101010101010101ULL;
  constexpr uint64_t LOW7 = 0x7f7f7f7f7f7f7f7fULL;
  int64_t count = 0;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, sizeof x);
    x ^= ONES * static_cast<unsigned char>(LF);
    uint64_t nonzero = ((x & LOW7) + LOW7) | x;
    // One bit a byte, summed into the top byte by the multiplication.
    count += static_cast<int64_t>((((~nonzero & ~LOW7) >> 7) * ONES) >> 56);
  }
  for (; i < n; ++i) count += p[i] == LF;
  return count;
}

// The next page break's FF at or after i (a clean place: never a break's
// second byte) before end, or end.
int64_t next_break(const char* p, int64_t i, int64_t end) {
  if (i >= end) return end;
  const void* hit = std::memchr(p + i, FF, static_cast<size_t>(end - i));
  return hit ? static_cast<const char*>(hit) - p : end;
}

// The summary of n bytes read from a clean start. *pending (may be null) is
// 1 when the last byte is a page break's FF whose second byte is still to
// come.
BodySummary summarize(const char* p, int64_t n, int32_t lpp, int* pending) {
  BodySummary s = EMPTY_SUMMARY;
  s.bytes = n;
  if (pending) *pending = 0;
  int64_t segment = 0;  // line breaks since the start or the last page break
  int64_t lfs = 0;
  for (int64_t i = 0; i < n;) {
    int64_t ff = next_break(p, i, n);
    int64_t k = count_lf(p + i, ff - i);
    segment += k;
    lfs += k;
    if (ff == n) break;
    if (s.breaks == 0) {
      s.lf_first = segment;
    } else {
      s.mid_pages += pages_of(segment, lpp);
    }
    ++s.breaks;
    ++s.mid_pages;
    segment = 0;
    if (ff + 1 == n && pending) *pending = 1;
    i = ff + 2;  // the second byte belongs to the break
  }
  if (s.breaks == 0) {
    s.lf_first = segment;
  } else {
    s.lf_last = segment;
  }
  s.ends = lfs + s.breaks;
  return s;
}

BodySummary combine(const BodySummary& a, const BodySummary& b, int32_t lpp) {
  BodySummary s;
  s.bytes = a.bytes + b.bytes;
  s.breaks = a.breaks + b.breaks;
  s.ends = a.ends + b.ends;
  if (a.breaks == 0 && b.breaks == 0) {
    s.lf_first = a.lf_first + b.lf_first;
    s.mid_pages = 0;
    s.lf_last = 0;
  } else if (a.breaks == 0) {
    s.lf_first = a.lf_first + b.lf_first;
    s.mid_pages = b.mid_pages;
    s.lf_last = b.lf_last;
  } else if (b.breaks == 0) {
    s.lf_first = a.lf_first;
    s.mid_pages = a.mid_pages;
    s.lf_last = a.lf_last + b.lf_first;
  } else {
    s.lf_first = a.lf_first;
    s.mid_pages = a.mid_pages + pages_of(a.lf_last + b.lf_first, lpp) + b.mid_pages;
    s.lf_last = b.lf_last;
  }
  return s;
}

// The place reached from s after the bytes that sum describes.
void advance(BodyPlace* s, const BodySummary& sum, int32_t lpp) {
  if (sum.breaks == 0) {
    s->line += sum.lf_first;
  } else {
    s->page += pages_of(s->line + sum.lf_first, lpp) + sum.mid_pages;
    s->line = sum.lf_last;
  }
  if (lpp > 0) {
    s->page += s->line / lpp;
    s->line %= lpp;
  }
}

bool same_summary(const BodySummary& a, const BodySummary& b) {
  return a.bytes == b.bytes && a.breaks == b.breaks && a.lf_first == b.lf_first &&
         a.mid_pages == b.mid_pages && a.lf_last == b.lf_last && a.ends == b.ends;
}

// --- line ends inside one chunk (which starts clean) ---------------------------
// A line end is noted at the offset just after it: after an LF, after a page
// break's second byte (or after a final FF).

// The last line end at or before p (1..p), or 0 when there is none.
int32_t last_end_at_or_before(const char* b, int32_t len, int32_t p) {
  int32_t best = 0;
  for (int64_t i = 0; i < len;) {
    int64_t ff = next_break(b, i, len);
    int64_t lim = ff < p ? ff : p;
    if (lim > i) {
      const void* lf = memrchr(b + i, LF, static_cast<size_t>(lim - i));
      if (lf != nullptr) best = static_cast<int32_t>(static_cast<const char*>(lf) - b + 1);
    }
    if (ff >= p) break;
    int64_t e = ff + 2 < len ? ff + 2 : len;
    if (e > p) break;
    best = static_cast<int32_t>(e);
    i = ff + 2;
  }
  return best;
}

// The first line end after p, or -1 when there is none; clean is a clean
// place at or before p (0, or a line start) where the reading starts.
int32_t first_end_after(const char* b, int32_t len, int32_t clean, int32_t p) {
  for (int64_t i = clean; i < len;) {
    int64_t ff = next_break(b, i, len);
    int64_t from = i > p ? i : p;
    if (ff > from) {
      const void* lf = std::memchr(b + from, LF, static_cast<size_t>(ff - from));
      if (lf != nullptr) return static_cast<int32_t>(static_cast<const char*>(lf) - b + 1);
    }
    if (ff == len) return -1;
    int64_t e = ff + 2 < len ? ff + 2 : len;
    if (e > p) return static_cast<int32_t>(e);
    i = ff + 2;
  }
  return -1;
}

// --- chunks and the tree ----------------------------------------------------------

BodyChunk* chunk_new(const char* bytes, int32_t n, int32_t lpp) {
  BodyChunk* c = static_cast<BodyChunk*>(std::malloc(sizeof(BodyChunk)));
  if (c == nullptr) return nullptr;
  c->len = n;
  if (n > 0) std::memcpy(c->bytes, bytes, static_cast<size_t>(n));
  c->sum = n > 0 ? summarize(bytes, n, lpp, nullptr) : EMPTY_SUMMARY;
  return c;
}

// Room for at least count chunk pointers.
bool reserve_chunks(BodyText* t, int32_t count) {
  if (count <= t->chunk_cap) return true;
  int32_t cap = t->chunk_cap > 0 ? t->chunk_cap : 16;
  while (cap < count) cap *= 2;
  void* grown = std::realloc(t->chunks, sizeof(BodyChunk*) * static_cast<size_t>(cap));
  if (grown == nullptr) return false;
  t->chunks = static_cast<BodyChunk**>(grown);
  t->chunk_cap = cap;
  return true;
}

int32_t leaves_for(int32_t count) {
  int32_t leaves = 1;
  while (leaves < count) leaves *= 2;
  return leaves;
}

// Room in the tree for count chunks.
bool reserve_tree(BodyText* t, int32_t count) {
  int32_t leaves = leaves_for(count);
  if (t->tree != nullptr && leaves <= t->leaves) return true;
  void* grown = std::realloc(t->tree, sizeof(BodySummary) * 2 * static_cast<size_t>(leaves));
  if (grown == nullptr) return false;
  t->tree = static_cast<BodySummary*>(grown);
  t->leaves = leaves;
  return true;
}

void rebuild_tree(BodyText* t) {
  int32_t leaves = leaves_for(t->chunk_count);
  if (leaves < t->leaves) t->leaves = leaves;  // the room stays allocated
  for (int32_t i = 0; i < t->leaves; ++i) {
    t->tree[t->leaves + i] = i < t->chunk_count ? t->chunks[i]->sum : EMPTY_SUMMARY;
  }
  for (int32_t k = t->leaves - 1; k >= 1; --k) {
    t->tree[k] = combine(t->tree[2 * k], t->tree[2 * k + 1], t->lines_per_page);
  }
  t->length = t->tree[1].bytes;
}

void update_leaf(BodyText* t, int32_t i) {
  int32_t k = t->leaves + i;
  t->tree[k] = t->chunks[i]->sum;
  for (k /= 2; k >= 1; k /= 2) t->tree[k] = combine(t->tree[2 * k], t->tree[2 * k + 1], t->lines_per_page);
  t->length = t->tree[1].bytes;
}

// Where an offset falls: chunk index, offset in it, the chunk's first
// offset and the summary of everything before it.
struct Located {
  int32_t index;
  int32_t local;
  int64_t start;
  BodySummary before;
};

// At a boundary between two chunks the later one is taken, except at the
// very end of the body.
Located locate(const BodyText* t, int64_t at) {
  Located l = {0, 0, 0, EMPTY_SUMMARY};
  int32_t node = 1;
  int64_t rem = at;
  while (node < t->leaves) {
    const BodySummary& left = t->tree[2 * node];
    const BodySummary& right = t->tree[2 * node + 1];
    if (rem < left.bytes || (rem == left.bytes && right.bytes == 0)) {
      node = 2 * node;
    } else {
      rem -= left.bytes;
      l.start += left.bytes;
      l.before = combine(l.before, left, t->lines_per_page);
      node = 2 * node + 1;
    }
  }
  l.index = node - t->leaves;
  if (l.index >= t->chunk_count) l.index = t->chunk_count - 1;
  l.local = static_cast<int32_t>(rem);
  return l;
}

// First offset of chunk i.
int64_t chunk_start(const BodyText* t, int32_t i) {
  int64_t start = 0;
  int32_t node = t->leaves + i;
  for (; node > 1; node /= 2) {
    if (node & 1) start += t->tree[node - 1].bytes;
  }
  return start;
}

// The nearest chunk before i (or after i) that holds a line end; -1 when none.
int32_t chunk_with_ends_before(const BodyText* t, int32_t i) {
  int32_t node = t->leaves + i;
  while (node > 1) {
    if ((node & 1) && t->tree[node - 1].ends > 0) {
      node = node - 1;
      while (node < t->leaves) node = t->tree[2 * node + 1].ends > 0 ? 2 * node + 1 : 2 * node;
      return node - t->leaves;
    }
    node /= 2;
  }
  return -1;
}

int32_t chunk_with_ends_after(const BodyText* t, int32_t i) {
  int32_t node = t->leaves + i;
  while (node > 1) {
    if (!(node & 1) && t->tree[node + 1].ends > 0) {
      node = node + 1;
      while (node < t->leaves) node = t->tree[2 * node].ends > 0 ? 2 * node : 2 * node + 1;
      int32_t found = node - t->leaves;
      return found < t->chunk_count ? found : -1;
    }
    node /= 2;
  }
  return -1;
}

// 1 when the bytes [from, to), read from a clean start at from, end with a
// page break's FF whose second byte lies beyond to.
int ends_pending(const char* b, int64_t from, int64_t to) {
  for (int64_t i = from; i < to;) {
    int64_t ff = next_break(b, i, to);
    if (ff == to) return 0;
    if (ff + 1 == to) return 1;
    i = ff + 2;
  }
  return 0;
}

// A list of new chunks made from a stretch of bytes.
struct NewChunks {
  BodyChunk** list;
  int32_t count;
};

void free_new(NewChunks* n) {
  for (int32_t i = 0; i < n->count; ++i) std::free(n->list[i]);
  std::free(n->list);
  n->list = nullptr;
  n->count = 0;
}

// Cuts b[0, m) (clean at 0) into chunks of about fill bytes, never between
// a page break's two bytes. false when memory ran out (nothing kept).
bool cut_chunks(const char* b, int64_t m, int32_t fill, int32_t lpp, NewChunks* out) {
  out->list = nullptr;
  out->count = 0;
  int64_t pieces = (m + fill - 1) / fill;
  if (pieces == 0) return true;
  int64_t piece = (m + pieces - 1) / pieces;
  // Each cut moved back by a byte (pieces of at least fill / 2 bytes) can
  // add a piece for every fill / 2 pieces.
  int64_t cap = pieces + pieces / (fill / 2) + 2;
  out->list = static_cast<BodyChunk**>(std::malloc(sizeof(BodyChunk*) * static_cast<size_t>(cap)));
  if (out->list == nullptr) return false;
  for (int64_t pos = 0; pos < m;) {
    int64_t cut = pos + piece < m ? pos + piece : m;
    if (cut < m && ends_pending(b, pos, cut)) --cut;
    if (out->count == cap) {
      free_new(out);
      return false;
    }
    BodyChunk* c = chunk_new(b + pos, static_cast<int32_t>(cut - pos), lpp);
    if (c == nullptr) {
      free_new(out);
      return false;
    }
    out->list[out->count++] = c;
    pos = cut;
  }
  return true;
}

// Replaces chunks [first, last] by the bytes of those chunks with [from, to)
// of the body replaced by n bytes, taking in following chunks while the new
// stretch would end inside a page break. The tree is rebuilt.
int rewrite_chunks(BodyText* t, int32_t first, int32_t last, int64_t from, int64_t to, const char* bytes,
                   int64_t n) {
  int64_t start = chunk_start(t, first);
  int64_t old = 0;
  for (int32_t i = first; i <= last; ++i) old += t->chunks[i]->len;
  int64_t head = from - start;
  int64_t tail = start + old - to;
  int64_t m = head + n + tail;
  int64_t room = m > old ? m : old;
  if (room == 0) room = 1;
  char* b = static_cast<char*>(std::malloc(static_cast<size_t>(room)));
  if (b == nullptr) return BODY_NO_MEMORY;
  // Gather the stretch.
  int64_t at = 0;
  for (int32_t i = first; i <= last; ++i) {
    std::memcpy(b + at, t->chunks[i]->bytes, static_cast<size_t>(t->chunks[i]->len));
    at += t->chunks[i]->len;
  }
  if (n != to - from) std::memmove(b + head + n, b + head + (to - from), static_cast<size_t>(tail));
  if (n > 0) std::memcpy(b + head, bytes, static_cast<size_t>(n));
  // The chunk after the stretch must start clean.
  while (last + 1 < t->chunk_count && ends_pending(b, 0, m)) {
    ++last;
    int32_t len = t->chunks[last]->len;
    char* grown = static_cast<char*>(std::realloc(b, static_cast<size_t>(m + len)));
    if (grown == nullptr) {
      std::free(b);
      return BODY_NO_MEMORY;
    }
    b = grown;
    std::memcpy(b + m, t->chunks[last]->bytes, static_cast<size_t>(len));
    m += len;
  }
  NewChunks made;
  if (!cut_chunks(b, m, SPLIT_FILL, t->lines_per_page, &made)) {
    std::free(b);
    return BODY_NO_MEMORY;
  }
  std::free(b);
  int32_t removed = last - first + 1;
  int32_t added = made.count;
  bool sole_empty = t->chunk_count - removed + added == 0;
  if (sole_empty) {
    // The body becomes empty: one empty chunk stays.
    BodyChunk* c = chunk_new(nullptr, 0, t->lines_per_page);
    if (c == nullptr) {
      free_new(&made);
      return BODY_NO_MEMORY;
    }
    std::free(made.list);
    made.list = static_cast<BodyChunk**>(std::malloc(sizeof(BodyChunk*)));
    if (made.list == nullptr) {
      std::free(c);
      return BODY_NO_MEMORY;
    }
    made.list[0] = c;
    made.count = added = 1;
  }
  int32_t count = t->chunk_count - removed + added;
  if (!reserve_chunks(t, count) || !reserve_tree(t, count)) {
    free_new(&made);
    return BODY_NO_MEMORY;
  }
  for (int32_t i = first; i <= last; ++i) std::free(t->chunks[i]);
  std::memmove(t->chunks + first + added, t->chunks + last + 1,
               sizeof(BodyChunk*) * static_cast<size_t>(t->chunk_count - last - 1));
  std::memcpy(t->chunks + first, made.list, sizeof(BodyChunk*) * static_cast<size_t>(added));
  std::free(made.list);
  t->chunk_count = count;
  rebuild_tree(t);
  return BODY_OK;
}

// After an edit made in place: an empty chunk goes, a small one joins a
// neighbour (best effort: a failure leaves a valid, smaller chunk).
void tidy_chunk(BodyText* t, int32_t i) {
  if (t->chunk_count < 2) return;
  BodyChunk* c = t->chunks[i];
  if (c->len == 0) {
    std::free(c);
    std::memmove(t->chunks + i, t->chunks + i + 1, sizeof(BodyChunk*) * static_cast<size_t>(t->chunk_count - i - 1));
    --t->chunk_count;
    rebuild_tree(t);
    return;
  }
  if (c->len >= MERGE_BELOW) return;
  int32_t other = i + 1 < t->chunk_count ? i + 1 : i - 1;
  int32_t first = other < i ? other : i;
  int64_t at = chunk_start(t, first);
  (void)rewrite_chunks(t, first, first + 1, at, at, nullptr, 0);
}

}  // namespace

int body_init(BodyText* t, int32_t lines_per_page) {
  *t = BodyText{nullptr, 0, 0, nullptr, 0, lines_per_page, 0};
  BodyChunk* c = chunk_new(nullptr, 0, lines_per_page);
  if (c == nullptr || !reserve_chunks(t, 1) || !reserve_tree(t, 1)) {
    std::free(c);
    body_free(t);
    return BODY_NO_MEMORY;
  }
  t->chunks[0] = c;
  t->chunk_count = 1;
  rebuild_tree(t);
  return BODY_OK;
}

void body_free(BodyText* t) {
  for (int32_t i = 0; i < t->chunk_count; ++i) std::free(t->chunks[i]);
  std::free(t->chunks);
  std::free(t->tree);
  *t = BodyText{nullptr, 0, 0, nullptr, 0, t->lines_per_page, 0};
}

int body_append(BodyText* t, const char* bytes, int64_t n) {
  while (n > 0) {
    BodyChunk* c = t->chunks[t->chunk_count - 1];
    int32_t room = LOAD_FILL - c->len;
    if (room <= 0) {
      // A full last chunk that ends inside a page break hands its FF on.
      int pending = ends_pending(c->bytes, 0, c->len);
      if (!reserve_chunks(t, t->chunk_count + 1)) return BODY_NO_MEMORY;
      BodyChunk* next = chunk_new(c->bytes + c->len - pending, pending, t->lines_per_page);
      if (next == nullptr) return BODY_NO_MEMORY;
      c->len -= pending;
      t->chunks[t->chunk_count++] = next;
      continue;
    }
    int32_t take = n < room ? static_cast<int32_t>(n) : room;
    std::memcpy(c->bytes + c->len, bytes, static_cast<size_t>(take));
    c->len += take;
    bytes += take;
    n -= take;
    t->length += take;
  }
  return BODY_OK;
}

int body_rebuild(BodyText* t) {
  if (!reserve_tree(t, t->chunk_count)) return BODY_NO_MEMORY;
  for (int32_t i = 0; i < t->chunk_count; ++i) {
    BodyChunk* c = t->chunks[i];
    c->sum = summarize(c->bytes, c->len, t->lines_per_page, nullptr);
  }
  rebuild_tree(t);
  return BODY_OK;
}

int body_set_lines_per_page(BodyText* t, int32_t lines_per_page) {
  t->lines_per_page = lines_per_page;
  return body_rebuild(t);
}

int body_replace(BodyText* t, int64_t from, int64_t to, const char* bytes, int64_t n) {
  if (from < 0 || to < from || to > t->length || n < 0) return BODY_BAD_RANGE;
  if (from == to && n == 0) return BODY_OK;
  Located l = locate(t, from);
  BodyChunk* c = t->chunks[l.index];
  int64_t removed = to - from;
  // In place when the edit stays in one chunk (a chunk starts clean, so its
  // breaks pair up from its start whatever the edit does to them) and the
  // chunk cannot come to end inside a break: its last byte after the edit
  // is no FF, or no chunk follows.
  bool in_place = removed <= c->len - l.local && c->len - removed + n <= BODY_CHUNK_CAP;
  if (in_place && l.index + 1 < t->chunk_count) {
    char last_byte = l.local + removed < c->len ? c->bytes[c->len - 1]
                     : n > 0                    ? bytes[n - 1]
                     : l.local > 0              ? c->bytes[l.local - 1]
                                                : 0;
    in_place = last_byte != FF;
  }
  if (!in_place) {
    int32_t last = l.index;
    int64_t end = l.start + c->len;
    while (end < to && last + 1 < t->chunk_count) end += t->chunks[++last]->len;
    return rewrite_chunks(t, l.index, last, from, to, bytes, n);
  }
  char* at = c->bytes + l.local;
  std::memmove(at + n, at + removed, static_cast<size_t>(c->len - l.local - removed));
  if (n > 0) std::memcpy(at, bytes, static_cast<size_t>(n));
  c->len = static_cast<int32_t>(c->len - removed + n);
  c->sum = summarize(c->bytes, c->len, t->lines_per_page, nullptr);
  update_leaf(t, l.index);
  tidy_chunk(t, l.index);
  return BODY_OK;
}

int64_t body_read(const BodyText* t, int64_t at, char* out, int64_t n) {
  if (at < 0 || at >= t->length || n <= 0) return 0;
  Located l = locate(t, at);
  int64_t done = 0;
  for (int32_t i = l.index; i < t->chunk_count && done < n; ++i) {
    const BodyChunk* c = t->chunks[i];
    int32_t from = i == l.index ? l.local : 0;
    int64_t take = c->len - from;
    if (take > n - done) take = n - done;
    std::memcpy(out + done, c->bytes + from, static_cast<size_t>(take));
    done += take;
  }
  return done;
}

int body_visit(const BodyText* t, int64_t from, int64_t to, int (*visit)(const char* p, int64_t n, void* ctx),
               void* ctx) {
  if (from < 0) from = 0;
  if (to > t->length) to = t->length;
  if (from >= to) return 0;
  Located l = locate(t, from);
  int64_t left = to - from;
  for (int32_t i = l.index; i < t->chunk_count && left > 0; ++i) {
    const BodyChunk* c = t->chunks[i];
    int32_t start = i == l.index ? l.local : 0;
    int64_t take = c->len - start;
    if (take > left) take = left;
    if (take <= 0) continue;
    int r = visit(c->bytes + start, take, ctx);
    if (r != 0) return r;
    left -= take;
  }
  return 0;
}

int64_t body_line_start(const BodyText* t, int64_t at) {
  if (at <= 0) return 0;
  if (at > t->length) at = t->length;
  Located l = locate(t, at);
  const BodyChunk* c = t->chunks[l.index];
  int32_t e = last_end_at_or_before(c->bytes, c->len, l.local);
  if (e > 0) return l.start + e;
  int32_t j = chunk_with_ends_before(t, l.index);
  if (j < 0) return 0;
  const BodyChunk* p = t->chunks[j];
  return chunk_start(t, j) + last_end_at_or_before(p->bytes, p->len, p->len);
}

int64_t body_next_line_start(const BodyText* t, int64_t at) {
  if (at < 0) at = 0;
  if (at >= t->length) return -1;
  Located l = locate(t, at);
  const BodyChunk* c = t->chunks[l.index];
  int32_t e = first_end_after(c->bytes, c->len, 0, l.local);
  if (e >= 0) return l.start + e;
  int32_t j = chunk_with_ends_after(t, l.index);
  if (j < 0) return -1;
  const BodyChunk* n = t->chunks[j];
  return chunk_start(t, j) + first_end_after(n->bytes, n->len, 0, 0);
}

BodyPlace body_place(const BodyText* t, int64_t at) {
  BodyPlace s = {0, 0};
  // Counted to the line's start: an offset inside a page break (between the
  // FF and its second byte) still belongs to the line the break ends.
  at = body_line_start(t, at);
  if (at <= 0) return s;
  Located l = locate(t, at);
  advance(&s, l.before, t->lines_per_page);
  const BodyChunk* c = t->chunks[l.index];
  advance(&s, summarize(c->bytes, l.local, t->lines_per_page, nullptr), t->lines_per_page);
  return s;
}

int64_t body_page_start(const BodyText* t, int64_t page) {
  if (page <= 0) return 0;
  int32_t lpp = t->lines_per_page;
  BodyPlace s = {0, 0};
  int32_t node = 1;
  int64_t start = 0;
  while (node < t->leaves) {
    BodyPlace after_left = s;
    advance(&after_left, t->tree[2 * node], lpp);
    if (after_left.page >= page) {
      node = 2 * node;
    } else {
      s = after_left;
      start += t->tree[2 * node].bytes;
      node = 2 * node + 1;
    }
  }
  int32_t i = node - t->leaves;
  if (i >= t->chunk_count) return -1;
  BodyPlace end = s;
  advance(&end, t->chunks[i]->sum, lpp);
  if (end.page < page) return -1;
  // The page begins at one of this chunk's line ends; each stretch from a
  // line start to the next line end is read once.
  const BodyChunk* c = t->chunks[i];
  for (int32_t p = 0;;) {
    int32_t e = first_end_after(c->bytes, c->len, p, p);
    if (e < 0) return -1;  // cannot happen: the chunk's summary reached the page
    advance(&s, summarize(c->bytes + p, e - p, lpp, nullptr), lpp);
    if (s.page >= page) return start + e;
    p = e;
  }
}

namespace {

// Counts the bytes other than CR, up to two.
int count_cell_bytes(const char* p, int64_t n, void* ctx) {
  int* count = static_cast<int*>(ctx);
  for (int64_t i = 0; i < n && *count < 2; ++i) {
    if (p[i] != CR) ++*count;
  }
  return *count >= 2 ? 1 : 0;
}

}  // namespace

BodyPlace body_end_place(const BodyText* t, int* last_line_has_cell) {
  BodyPlace s = {0, 0};
  advance(&s, t->tree[1], t->lines_per_page);
  int count = 0;
  (void)body_visit(t, body_line_start(t, t->length), t->length, count_cell_bytes, &count);
  *last_line_has_cell = count >= 2;
  return s;
}

int body_check(const BodyText* t) {
  if (t->chunk_count < 1 || t->chunks == nullptr || t->tree == nullptr) return 1;
  if (t->leaves < t->chunk_count || (t->leaves & (t->leaves - 1)) != 0) return 2;
  int64_t length = 0;
  for (int32_t i = 0; i < t->chunk_count; ++i) {
    const BodyChunk* c = t->chunks[i];
    if (c->len < 0 || c->len > BODY_CHUNK_CAP) return 3;
    if (c->len == 0 && t->chunk_count > 1) return 4;
    int pending = 0;
    BodySummary fresh = summarize(c->bytes, c->len, t->lines_per_page, &pending);
    if (pending && i + 1 < t->chunk_count) return 5;
    if (!same_summary(fresh, c->sum)) return 6;
    if (!same_summary(t->tree[t->leaves + i], c->sum)) return 7;
    length += c->len;
  }
  for (int32_t i = t->chunk_count; i < t->leaves; ++i) {
    if (!same_summary(t->tree[t->leaves + i], EMPTY_SUMMARY)) return 7;
  }
  for (int32_t k = t->leaves - 1; k >= 1; --k) {
    if (!same_summary(t->tree[k], combine(t->tree[2 * k], t->tree[2 * k + 1], t->lines_per_page))) return 8;
  }
  if (length != t->length || t->tree[1].bytes != length) return 9;
  return 0;
}
