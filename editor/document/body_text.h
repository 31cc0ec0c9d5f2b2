// The document body in memory, with its index of lines and pages.
//
// The body (the bytes after the 64-byte header) is held in chunks of at most
// BODY_CHUNK_CAP bytes, in order, with a summary of each chunk's line and
// page breaks; a segment tree over the summaries answers every question of
// the position model in O(log n): the page and line of an offset, the start
// of the line holding an offset, the next line start, the first line of a
// page, the page count. An edit (body_replace) touches the chunks it covers
// and O(log n) tree nodes; only a change in the number of chunks (about one
// edit in a few thousand bytes typed) rebuilds the tree, in O(chunks).
//
// Units, with one rule for every question asked here:
//   - a line break ends a line at its LF (a CR before it is part of the
//     line's text, as any other byte is);
//   - a page break is an FF and the byte after it, whatever that byte is
//     (an LF or an FF there belongs to the break and ends nothing else); an
//     FF that is the body's last byte is a page break of one byte;
//   - a line starts at offset 0 of the body, after an LF that ends a line,
//     or after a page break;
//   - a page ends at a page break, and after its lines_per_page-th line
//     break; lines_per_page 0 (or less) means that pages end only at page
//     breaks, for moves, scans and the page count alike.
// Offsets here count from the first body byte (the store adds the header).
//
// State: one BodyText record per body; it owns its chunks and tree (freed
// by body_free). No globals.
// Invariants (body_check tests them against a fresh scan):
//   - there is at least one chunk; only a sole chunk may be empty;
//   - every chunk starts clean: its first byte is never the second byte of
//     a page break (a break never straddles two chunks), so each chunk's
//     summary is a function of its own bytes;
//   - every summary and tree node equals what a scan of its bytes gives.
// Calls: the C library only (malloc, memchr).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/result_codes.h"

constexpr int32_t BODY_CHUNK_CAP = 8192;

// Result codes: BODY_* in the one list (common/result_codes.h).

// What a stretch of body bytes does to the page and line count.
struct BodySummary {
  int64_t bytes;
  int64_t breaks;     // page breaks
  int64_t lf_first;   // line breaks before the first page break (all of them when breaks is 0)
  int64_t mid_pages;  // pages ended from the first page break through the last
  int64_t lf_last;    // line breaks after the last page break (0 when breaks is 0)
  int64_t ends;       // line ends: line breaks and page breaks
};

struct BodyChunk {
  int32_t len;
  BodySummary sum;  // of bytes[0, len)
  char bytes[BODY_CHUNK_CAP];
};

struct BodyText {
  BodyChunk** chunks;
  int32_t chunk_count;
  int32_t chunk_cap;      // room in chunks[]
  BodySummary* tree;      // 2 * leaves nodes; node 1 is the root, leaves at [leaves, 2 * leaves)
  int32_t leaves;         // a power of two >= chunk_count
  int32_t lines_per_page; // the page rule above; 0 or less: page breaks only
  int64_t length;         // body bytes
};

// Page and line (both from 0) that the bytes before an offset lead to.
struct BodyPlace {
  int64_t page;
  int64_t line;
};

// An empty body. BODY_OK or BODY_NO_MEMORY.
[[nodiscard]] int body_init(BodyText* t, int32_t lines_per_page);
void body_free(BodyText* t);

// Appends bytes at the end without keeping the tree (for loading); call
// body_rebuild once after the last append. BODY_OK or BODY_NO_MEMORY.
[[nodiscard]] int body_append(BodyText* t, const char* bytes, int64_t n);
// Recomputes every summary and the tree (after appends, or when
// lines_per_page changes). BODY_OK or BODY_NO_MEMORY.
[[nodiscard]] int body_rebuild(BodyText* t);
[[nodiscard]] int body_set_lines_per_page(BodyText* t, int32_t lines_per_page);

// Replaces the bytes [from, to) by n bytes. BODY_OK, or an error with the
// body unchanged.
[[nodiscard]] int body_replace(BodyText* t, int64_t from, int64_t to, const char* bytes, int64_t n);

// Copies up to n bytes from offset at into out; returns the bytes copied.
int64_t body_read(const BodyText* t, int64_t at, char* out, int64_t n);
// Calls visit for the body's bytes [from, to) piece by piece, in order,
// until it returns nonzero; returns that value, or 0.
int body_visit(const BodyText* t, int64_t from, int64_t to, int (*visit)(const char* p, int64_t n, void* ctx),
               void* ctx);

// The start of the line holding offset at (0 <= at <= length).
int64_t body_line_start(const BodyText* t, int64_t at);
// The first line start after the line start (or any offset) at: just after
// the line's break; -1 when the line holding at is the last one.
int64_t body_next_line_start(const BodyText* t, int64_t at);
// Page and line of the line holding offset at (0 <= at <= length).
BodyPlace body_place(const BodyText* t, int64_t at);
// The offset where page (from 0) begins, or -1 when the body ends first.
int64_t body_page_start(const BodyText* t, int64_t page);
// Page and line at the end, and whether the last line holds a cell (two
// bytes other than CR): what the page count is made of.
BodyPlace body_end_place(const BodyText* t, int* last_line_has_cell);

// Tests the invariants against a fresh scan: 0 when they hold, else the
// number of the first that fails.
int body_check(const BodyText* t);
