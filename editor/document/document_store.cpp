// The document store (see document_store.h).
#include "editor/document/document_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/document_file.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char FF = '\f';
constexpr char END_MARK = 0x1A;
// The whole-body part of the check runs after every command only on bodies
// up to this size; beyond it the check looks near the position.
constexpr int64_t FULL_CHECK_BYTES = 1 << 20;

// Positions, marks and history steps count from the start of the file, while the body index counts
// from its own first byte; an offset passes through one of these two whenever it crosses between
// them.
int64_t body_of(int64_t offset) { return offset - STORE_BODY_START; }
int64_t file_of(int64_t body_offset) { return body_offset + STORE_BODY_START; }

// Sets the position without touching the history (edits use it; moves seal
// the history first).
void settle(DocumentStore* s, int64_t line_start, int64_t column) {
  // line_start has to be a real line start, since the cells are counted from it. The column is
  // held between 0 and the line's cells, so 9 asked for in a line of 5 cells gives 5, the place
  // after the last cell.
  StoreLine l = store_line_at(s, line_start);
  s->line_start = line_start;
  s->column = column < 0 ? 0 : column > l.cells ? l.cells : column;
  BodyPlace p = body_place(&s->body, body_of(line_start));
  s->page = p.page;
  s->line = p.line;
}

// Takes an arbitrary file offset, holds it within the body and turns it into a line and a column.
// An offset inside a cell goes back to the cell's start: with the line at 500, offset 505 gives
// column 2, which is 504.
void settle_at(DocumentStore* s, int64_t at) {
  int64_t end = store_length(s);
  if (at < STORE_BODY_START) at = STORE_BODY_START;
  if (at > end) at = end;
  int64_t start = file_of(body_line_start(&s->body, body_of(at)));
  settle(s, start, (at - start) / 2);
}

// CR is not looked for, because only LF or FF ends a line here.
bool holds_break(const char* bytes, int64_t n) {
  return n > 0 && (std::memchr(bytes, LF, static_cast<size_t>(n)) != nullptr ||
                   std::memchr(bytes, FF, static_cast<size_t>(n)) != nullptr);
}

bool body_bytes_allowed(const char* bytes, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if (!body_byte_allowed(static_cast<unsigned char>(bytes[i]))) return false;
  }
  return true;
}

// The marks after bytes [from, to) became n bytes.
void follow_marks(DocumentStore* s, int64_t from, int64_t to, const char* bytes, int64_t n, int how) {
  // The offsets from and to are those before the edit, and so are the marks until they are moved
  // below. Replacing [200, 206) with 2 bytes gives a delta of -4, so a mark at 206 goes to 202.
  int64_t delta = n - (to - from);
  // Matters for a pure insertion exactly at a mark. Text without a break joins the mark's line, so
  // the mark stays in front of it; text with a break pushes the old line down, and the mark goes
  // along.
  bool moves_down = holds_break(bytes, n);
  int64_t* start = &s->marks[MARK_BLOCK_START];
  int64_t* end = &s->marks[MARK_BLOCK_END];
  int rule = how & ~MARKS_CLEAR_BLOCK;
  // The block is dropped when the current line lies in it, the end mark's line included.
  // s->line_start must still be the position before the edit, which is why the position is settled
  // only after apply.
  if ((how & MARKS_CLEAR_BLOCK) && *start >= STORE_BODY_START && s->line_start >= *start && s->line_start <= *end) {
    *start = *end = 0;
  }
  if (*start >= STORE_BODY_START && *end >= STORE_BODY_START) {
    bool lost = false;
    // A copy put before both marks shifts them by its length. One put exactly at the start mark,
    // or beyond the end mark, leaves both as they are; one put after the start and up to the end,
    // the end included, drops the block.
    if (rule == MARKS_BLOCK_COPY) {
      if (from < *start && from < *end) {
        *start += n;
        *end += n;
      } else if (from > *start && from <= *end) {
        lost = true;
      }
    } else {
      // A mark strictly inside the replaced bytes has lost its line. A whole-line edit also loses
      // a mark at its first byte, and a join that removes bytes also loses a mark just after them,
      // as that line start is gone.
      for (int64_t* m : {start, end}) {
        if ((*m > from && *m < to) || (rule == MARKS_WHOLE_LINE && *m == from) ||
            (rule == MARKS_JOIN && to > from && *m == to)) {
          lost = true;
        }
      }
      if (!lost) {
        // Marks move only when both survive, so the block is never left with one mark shifted and
        // the other lost. A mark at the first byte of a replaced range stays where it is.
        for (int64_t* m : {start, end}) {
          if ((*m >= to && *m > from) || (*m == from && to == from && moves_down)) *m += delta;
        }
      }
    }
    // Zero in both marks means there is no block.
    if (lost) *start = *end = 0;
  } else {
    // A half-cleared block means nothing: both go.
    *start = *end = 0;
  }
  // Bookmarks are never dropped: one inside the replaced bytes falls back to their start, so after
  // an edit of [200, 206) a bookmark at 203 is at 200. They may stand inside a line, unlike block
  // marks.
  for (int k = MARK_BOOKMARK; k < MARK_BOOKMARK + STORE_BOOKMARKS; ++k) {
    int64_t* m = &s->marks[k];
    if (*m > from && *m < to) {
      *m = from;
    } else if ((*m >= to && *m > from) || (*m == from && to == from && moves_down)) {
      *m += delta;
    }
  }
}

// A block mark that an edit left inside a line goes to the next line's
// start (its own line's on the last line). It happens where the edit changed which bytes belong together: a
// cell put after a page break's FF that had no second byte becomes that
// second byte, so the line after the break now starts one byte later.
void keep_marks_on_line_starts(DocumentStore* s) {
  for (int k : {MARK_BLOCK_START, MARK_BLOCK_END}) {
    int64_t* m = &s->marks[k];
    if (*m < STORE_BODY_START) continue;
    int64_t start = store_line_start_of(s, *m);
    if (start == *m) continue;
    // On a last line without a break, next is the end of the body and not a line start of its own,
    // so the comparison fails and the mark goes back to the start of its line.
    int64_t next = store_line_at(s, start).next;
    *m = store_line_start_of(s, next) == next ? next : start;
  }
}

// Applies a replacement to the bytes and the index, the marks following.
int apply(DocumentStore* s, int64_t from, int64_t to, const char* bytes, int64_t n, int mark_rule) {
  int64_t length = store_length(s);
  // The checks up to body_replace come before anything is changed, so an edit refused by them
  // leaves bytes and marks as they were.
  if (from < 0 || to < from || to > length || n < 0) return STORE_BAD_RANGE;
  // The header has a fixed size and no lines: an edit there must stay inside it and keep its
  // length, and it touches neither the index nor the marks. An edit across the border between
  // header and body is refused.
  if (from < STORE_BODY_START) {
    if (to > STORE_BODY_START || n != to - from) return STORE_BAD_RANGE;
    std::memcpy(s->header + from, bytes, static_cast<size_t>(n));
    return STORE_OK;
  }
  if (!body_bytes_allowed(bytes, n)) return STORE_BAD_RANGE;
  // The length after the edit is what counts, so a document exactly at the cap still takes a
  // replacement of equal or smaller size.
  if (length - (to - from) + n > STORE_SIZE_CAP) return STORE_TOO_BIG;
  int rc = body_replace(&s->body, body_of(from), body_of(to), bytes, n);
  if (rc == BODY_NO_MEMORY) return STORE_NO_MEMORY;
  if (rc != BODY_OK) return STORE_BAD_RANGE;
  // The marks are moved by arithmetic first and only then compared with the line starts of the
  // changed body; the second step needs both the new bytes and the new offsets.
  follow_marks(s, from, to, bytes, n, mark_rule);
  keep_marks_on_line_starts(s);
  return STORE_OK;
}

// Call it after the position is settled, because the cursor is logged with the edit. Without a
// journal there is nothing to fail; a failed write leaves unlogged set and the edit in place, for
// the caller to keep or take back.
int journal_result(DocumentStore* s, int64_t from, int64_t to, const char* bytes, int64_t n) {
  if (s->journal == nullptr) return STORE_OK;
  if (journal_replace(s->journal, from, to, bytes, n, store_cursor(s)) == JOURNAL_OK) return STORE_OK;
  s->unlogged = 1;
  return STORE_UNLOGGED;
}

// The byte scan of one line (see store_line_at).
struct LineScan {
  int64_t at;        // body offset of the piece being read
  int64_t text_end;  // -1 until the first control byte
  int64_t brk;       // the LF or FF that ends the line, -1 until found
  char brk_byte;
};

// A line may be spread over several pieces, so the scan keeps its state in ctx and returns 1 to
// stop at the break. For two cells followed by CR LF at body offset 0, text_end becomes 4 and brk
// 5.
int scan_line_piece(const char* p, int64_t n, void* ctx) {
  LineScan* l = static_cast<LineScan*>(ctx);
  for (int64_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c != CR && c != LF && c != FF) continue;
    // Only the first control byte sets the end of the text, so the CR of a CR LF pair is not
    // counted as part of a cell.
    if (l->text_end < 0) l->text_end = l->at + i;
    if (c == CR) continue;
    l->brk = l->at + i;
    l->brk_byte = c;
    return 1;
  }
  // Body offsets are at plus the index in the piece, so at must advance by the whole piece before
  // the next one is read.
  l->at += n;
  return 0;
}

struct AllowedScan {
  int bad;
};

int scan_allowed(const char* p, int64_t n, void* ctx) {
  if (body_bytes_allowed(p, n)) return 0;
  static_cast<AllowedScan*>(ctx)->bad = 1;
  return 1;
}

void copy_marks(int64_t* to, const int64_t* from) { std::memcpy(to, from, sizeof(int64_t) * HISTORY_MARKS); }

// Puts back a step's other side (undo: direction 0, redo: 1).
int take_step(DocumentStore* s, const HistoryStep* step, int redo) {
  // On undo the document holds the inserted bytes, on redo the removed ones, and that side is the
  // range replaced. For a step at 300 that turned 4 bytes into 10, undo replaces [300, 310) with
  // the 4 and redo replaces [300, 304) with the 10.
  int64_t from = step->offset;
  int64_t to = from + (redo ? step->removed_len : step->inserted_len);
  const char* bytes = redo ? step->inserted : step->removed;
  int64_t n = redo ? step->inserted_len : step->removed_len;
  int rc = apply(s, from, to, bytes, n, MARKS_FOLLOW);
  if (rc != STORE_OK) return rc;
  // Following the edit cannot bring back a mark that was dropped or pulled to the start of a
  // range, so the marks saved with the step overwrite the result.
  copy_marks(s->marks, redo ? step->marks_after : step->marks_before);
  const HistoryCursor& c = redo ? step->after : step->before;
  settle(s, c.line_start, c.column);
  // The undo or redo is logged as an ordinary replacement, so a replay of the journal needs no
  // history.
  return journal_result(s, from, to, bytes, n);
}

}  // namespace

// Sets up the fields without releasing what they held, so a store in use must go through
// store_free first.
int store_init(DocumentStore* s, int32_t lines_per_page, EditJournal* journal) {
  std::memset(s->header, 0, sizeof s->header);
  if (body_init(&s->body, lines_per_page) != BODY_OK) return STORE_NO_MEMORY;
  s->line_start = STORE_BODY_START;
  s->column = 0;
  s->page = s->line = 0;
  // Both block marks start on the first line, so there is a block from the outset; zero would mean
  // none.
  s->marks[MARK_BLOCK_START] = s->marks[MARK_BLOCK_END] = STORE_BODY_START;
  for (int k = 0; k < STORE_BOOKMARKS; ++k) s->marks[MARK_BOOKMARK + k] = STORE_BODY_START;
  history_init(&s->history);
  s->journal = journal;
  s->unlogged = 0;
  return STORE_OK;
}

void store_free(DocumentStore* s) {
  body_free(&s->body);
  history_clear(&s->history);
}

void store_load_begin(DocumentStore* s, StoreLoad* load) {
  // Both values are read before the store is freed and set up anew, since they have to outlive the
  // old content.
  int32_t lpp = s->body.lines_per_page;
  EditJournal* journal = s->journal;
  store_free(s);
  (void)store_init(s, lpp, journal);
  *load = StoreLoad{s, 0, 0, -1, -1};
}

int store_load_bytes(StoreLoad* load, const char* bytes, int64_t n) {
  if (load->ended || n <= 0) return STORE_OK;
  // The end mark and whatever follows it are dropped, and ended makes later pieces count as
  // accepted without being read. This holds within the header too, which then stays zero from that
  // point on.
  const void* mark = std::memchr(bytes, END_MARK, static_cast<size_t>(n));
  if (mark != nullptr) {
    n = static_cast<const char*>(mark) - bytes;
    load->ended = 1;
  }
  DocumentStore* s = load->store;
  // The header is filled first, over as many calls as it takes; a piece that reaches past it goes
  // on below with its remaining bytes as body.
  if (load->seen < STORE_BODY_START) {
    int64_t take = STORE_BODY_START - load->seen;
    if (take > n) take = n;
    std::memcpy(s->header + load->seen, bytes, static_cast<size_t>(take));
    load->seen += take;
    bytes += take;
    n -= take;
  }
  if (n <= 0) return STORE_OK;
  if (load->seen + n > STORE_SIZE_CAP) return STORE_TOO_BIG;
  BodyCheck check;
  if (check_body_bytes(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(n), &check) != DOC_OK) {
    load->refused_byte = check.refused_byte;
    // The check counts as if the piece began right after the header, so the header size is taken
    // off and the bytes already seen are added. With 5000 bytes seen, a refusal at the piece's
    // third byte is reported as 5002.
    load->refused_at = load->seen + (check.refused_offset - DOC_HEADER_SIZE);
    return STORE_REFUSED;
  }
  if (body_append(&s->body, bytes, n) != BODY_OK) return STORE_NO_MEMORY;
  load->seen += n;
  return STORE_OK;
}

int store_load_end(StoreLoad* load, int32_t lines_per_page, int64_t* header_length) {
  DocumentStore* s = load->store;
  if (header_length != nullptr) *header_length = load->seen < STORE_BODY_START ? load->seen : STORE_BODY_START;
  // Has to come before settle, because the page and line of the position depend on the lines per
  // page.
  if (body_set_lines_per_page(&s->body, lines_per_page) != BODY_OK) return STORE_NO_MEMORY;
  history_clear(&s->history);
  settle(s, STORE_BODY_START, 0);
  return STORE_OK;
}

namespace {

struct Resuming {
  StoreLoad* load;
  int loaded;   // the index is built: edits can be applied
  int load_rc;  // what loading the working copy's bytes gave
};

// The callback can only answer go on or stop, so the exact store result is kept in load_rc for
// store_resume.
int resume_load(void* ctx, const char* bytes, int64_t n) {
  Resuming* r = static_cast<Resuming*>(ctx);
  r->load_rc = store_load_bytes(r->load, bytes, n);
  return r->load_rc == STORE_OK ? 0 : 1;
}

// The first edit ends the loading, as edits need the finished body. They go straight to apply, so
// a replay neither writes them to the journal again nor records them in the history.
int resume_apply(void* ctx, int64_t from, int64_t to, const char* bytes, int64_t n, int64_t cursor) {
  Resuming* r = static_cast<Resuming*>(ctx);
  DocumentStore* s = r->load->store;
  if (!r->loaded) {
    if (store_load_end(r->load, s->body.lines_per_page, nullptr) != STORE_OK) return STORE_NO_MEMORY;
    r->loaded = 1;
  }
  (void)cursor;
  // An edit that does not fit the bytes is no edit this working copy saw.
  return apply(s, from, to, bytes, n, MARKS_FOLLOW) == STORE_OK ? 0 : 1;
}

}  // namespace

int store_resume(DocumentStore* s, StoreLoad* load, ResumeResult* out) {
  store_load_begin(s, load);
  Resuming r = {load, 0, STORE_OK};
  JournalReplay replay = {resume_load, resume_apply, &r};
  int rc = journal_resume(s->journal, &replay, out);
  // Looked at before the journal's own result, because a refused or oversized body would otherwise
  // be reported as a failed read.
  if (r.load_rc != STORE_OK) return r.load_rc;
  if (rc == JOURNAL_NO_MEMORY) return STORE_NO_MEMORY;
  if (rc != JOURNAL_OK) return STORE_IO_FAILED;
  // A journal without edits never reached resume_apply, so the loading is still to be ended here.
  if (!r.loaded && store_load_end(load, s->body.lines_per_page, nullptr) != STORE_OK) return STORE_NO_MEMORY;
  // Marks of the earlier run are not kept: they start as for a document opened.
  s->marks[MARK_BLOCK_START] = s->marks[MARK_BLOCK_END] = STORE_BODY_START;
  for (int k = 0; k < STORE_BOOKMARKS; ++k) s->marks[MARK_BOOKMARK + k] = STORE_BODY_START;
  // A negative cursor means none was found, and the position is then the body's start. Otherwise
  // settle_at holds the cursor within the document as it now is.
  settle_at(s, out->cursor >= 0 ? out->cursor : STORE_BODY_START);
  return STORE_OK;
}

void store_set_header(DocumentStore* s, const char header[STORE_HEADER_SIZE]) {
  std::memcpy(s->header, header, STORE_HEADER_SIZE);
}

// The header counts at its full size even when the loaded file had fewer bytes.
int64_t store_length(const DocumentStore* s) { return STORE_BODY_START + s->body.length; }

// Reads across the border of header and body: from 2 bytes before the body, a request for 6 takes
// 2 from the header and 4 from the body. Returns the number of bytes copied.
int64_t store_read(const DocumentStore* s, int64_t at, char* out, int64_t n) {
  int64_t done = 0;
  if (at < 0 || n <= 0) return 0;
  if (at < STORE_BODY_START) {
    int64_t take = STORE_BODY_START - at < n ? STORE_BODY_START - at : n;
    std::memcpy(out, s->header + at, static_cast<size_t>(take));
    done = take;
    at += take;
  }
  if (done < n) done += body_read(&s->body, body_of(at), out + done, n - done);
  return done;
}

int store_visit(const DocumentStore* s, int64_t from, int64_t to,
                int (*visit)(const char* p, int64_t n, void* ctx), void* ctx) {
  if (from < 0) from = 0;
  if (from < STORE_BODY_START && from < to) {
    int64_t end = to < STORE_BODY_START ? to : STORE_BODY_START;
    // The header part goes to visit as one piece of its own. A result other than 0 ends the visit
    // and is handed back.
    int r = visit(s->header + from, end - from, ctx);
    if (r != 0) return r;
    from = end;
  }
  if (from >= to) return 0;
  return body_visit(&s->body, body_of(from), body_of(to), visit, ctx);
}

// The cells are counted from start, so it must be the beginning of a line; an offset inside one
// gives only the rest of that line.
StoreLine store_line_at(const DocumentStore* s, int64_t start) {
  LineScan scan = {body_of(start), -1, -1, 0};
  (void)body_visit(&s->body, body_of(start), s->body.length, scan_line_piece, &scan);
  StoreLine l;
  l.start = start;
  int64_t end = s->body.length;
  l.text_end = file_of(scan.text_end >= 0 ? scan.text_end : end);
  if (scan.brk < 0) {
    l.next = file_of(end);
    l.end_kind = STORE_LINE_END_NONE;
  } else if (scan.brk_byte == LF) {
    l.next = file_of(scan.brk + 1);
    l.end_kind = STORE_LINE_END_LINE;
  } else {
    // A page break is FF and one more byte, and the next line starts after both. With FF at body
    // offset 40, next is 42 in a longer body, but 41 when the FF is the last byte.
    l.next = file_of(scan.brk + 2 < end ? scan.brk + 2 : end);
    l.end_kind = STORE_LINE_END_PAGE;
  }
  // A last odd byte makes no cell: 7 bytes of text give 3 cells.
  l.cells = (l.text_end - start) / 2;
  return l;
}

int64_t store_line_start_of(const DocumentStore* s, int64_t at) {
  if (at < STORE_BODY_START) at = STORE_BODY_START;
  return file_of(body_line_start(&s->body, body_of(at)));
}

int64_t store_page_start(const DocumentStore* s, int64_t page) {
  int64_t at = body_page_start(&s->body, page);
  // The negative answer is tested before the conversion, which would otherwise turn it into an
  // offset inside the header.
  return at < 0 ? -1 : file_of(at);
}

namespace {

struct PageScan {
  BodyPosition pos;
  int32_t lines_per_page;
};

int scan_pages(const char* p, int64_t n, void* ctx) {
  PageScan* scan = static_cast<PageScan*>(ctx);
  // pos carries the count from one piece to the next, so the result does not depend on where the
  // body is divided.
  scan_body_bytes(reinterpret_cast<const unsigned char*>(p), static_cast<size_t>(n), scan->lines_per_page, &scan->pos);
  return 0;
}

}  // namespace

int store_page_count(const DocumentStore* s) {
  // Counted as the document format counts a body from its start (the byte
  // after a page break's FF counted into the next line), so that the header
  // a save writes is the one every reader of the format agrees with.
  PageScan scan;
  body_position_reset(&scan.pos);
  scan.lines_per_page = s->body.lines_per_page;
  (void)body_visit(&s->body, 0, s->body.length, scan_pages, &scan);
  return page_count_at_end(&scan.pos);
}

BodyPlace store_place(const DocumentStore* s, int64_t at) {
  if (at < STORE_BODY_START) at = STORE_BODY_START;
  return body_place(&s->body, body_of(at));
}

namespace {
// A move that changes the position ends a run of typing; one that leaves
// it where it was (Home at the line's start) does not.
void seal_if_moved(DocumentStore* s, int64_t line_start, int64_t column) {
  // The comparison uses the position as settled, so a move that is clamped back to where it was
  // does not count: column 99 asked for at the end of a line of 5 cells changes nothing.
  if (s->line_start != line_start || s->column != column) history_seal(&s->history);
}
}  // namespace

void store_go(DocumentStore* s, int64_t at) {
  int64_t line_start = s->line_start, column = s->column;
  settle_at(s, at);
  seal_if_moved(s, line_start, column);
}

void store_go_line(DocumentStore* s, int64_t line_start, int64_t column) {
  int64_t was_start = s->line_start, was_column = s->column;
  // An offset anywhere in the line will do, as it is taken back to the line's start first.
  settle(s, store_line_start_of(s, line_start), column);
  seal_if_moved(s, was_start, was_column);
}

int store_down(DocumentStore* s) {
  StoreLine l = store_line_at(s, s->line_start);
  if (l.end_kind == STORE_LINE_END_NONE) return STORE_NOTHING;
  // The current column is asked for and clamped to the new line. The wider column is not
  // remembered: from column 30 through a line of 10 cells, the next line is entered at 10.
  store_go_line(s, l.next, s->column);
  return STORE_OK;
}

int store_up(DocumentStore* s) {
  if (s->line_start <= STORE_BODY_START) return STORE_NOTHING;
  // The byte before a line's start belongs to the break of the line above, so its line start is
  // that line's.
  store_go_line(s, store_line_start_of(s, s->line_start - 1), s->column);
  return STORE_OK;
}

void store_set_column(DocumentStore* s, int64_t column) {
  int64_t was_column = s->column;
  settle(s, s->line_start, column);
  seal_if_moved(s, s->line_start, was_column);
}

// A cell is two bytes, so column 3 of a line at 500 is offset 506.
int64_t store_cursor(const DocumentStore* s) { return s->line_start + 2 * s->column; }

int store_replace(DocumentStore* s, int64_t from, int64_t to, const char* bytes, int64_t n, const StoreEdit* edit) {
  HistoryStep step;
  std::memset(&step, 0, sizeof step);
  char* removed = nullptr;
  // The old bytes are needed for the undo step and for taking back an edit that must be journaled;
  // a pure insertion has none.
  bool keep = (edit->kind != 0 || edit->journaled_or_nothing) && to > from;
  if (keep) {
    // Checked here as well as in apply, because the range already sizes the allocation and the
    // read.
    if (from < 0 || to > store_length(s)) return STORE_BAD_RANGE;
    removed = static_cast<char*>(std::malloc(static_cast<size_t>(to - from)));
    if (removed == nullptr) return STORE_NO_MEMORY;
    (void)store_read(s, from, removed, to - from);
  }
  step.kind = edit->kind;
  step.offset = from;
  // Position and marks are saved before apply, which changes the marks.
  step.before = HistoryCursor{s->line_start, static_cast<int32_t>(s->column)};
  copy_marks(step.marks_before, s->marks);
  int rc = apply(s, from, to, bytes, n, edit->marks);
  if (rc != STORE_OK) {
    std::free(removed);
    return rc;
  }
  // An edit of the header moves no line, so the position stays.
  if (from >= STORE_BODY_START) settle_at(s, edit->cursor);
  // Logged once the new cursor is known, and before the history is written, so that an edit taken
  // back below never becomes an undo step.
  rc = journal_result(s, from, to, bytes, n);
  if (rc != STORE_OK && edit->journaled_or_nothing) {
    // Put the bytes, the marks and the position back as they were.
    (void)apply(s, from, from + n, removed, to - from, MARKS_FOLLOW);
    // As in take_step, the saved marks replace what following the reversal gives, since dropped
    // marks would not return.
    copy_marks(s->marks, step.marks_before);
    settle(s, step.before.line_start, step.before.column);
    std::free(removed);
    return STORE_NOT_LOGGED;
  }
  if (edit->kind != 0) {
    // The step only borrows both buffers: removed is freed below and bytes belongs to the caller,
    // so the history must hold copies of its own.
    step.removed = removed;
    step.removed_len = to - from;
    step.inserted = const_cast<char*>(bytes);
    step.inserted_len = n;
    step.after = HistoryCursor{s->line_start, static_cast<int32_t>(s->column)};
    copy_marks(step.marks_after, s->marks);
    (void)history_record(&s->history, &step);  // without room the history is ended; the edit stands
  }
  std::free(removed);
  return rc;
}

int store_set_lines_per_page(DocumentStore* s, int32_t lines_per_page) {
  if (body_set_lines_per_page(&s->body, lines_per_page) != BODY_OK) return STORE_NO_MEMORY;
  // The offsets stay valid, but the page and line of the position have to be worked out again.
  settle(s, s->line_start, s->column);
  return STORE_OK;
}

int store_update_page_count(DocumentStore* s) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", store_page_count(s));
  // An unchanged count writes nothing, which saves a journal entry: 12 pages give 0012, compared
  // with the four digits in the header.
  if (std::memcmp(s->header + DOC_PAGE_COUNT_OFFSET, digits, 4) == 0) return STORE_OK;
  // Kind 0 keeps this edit out of the history, so undo never stops at a page count.
  StoreEdit edit = {0, MARKS_FOLLOW, store_cursor(s), 0};
  return store_replace(s, DOC_PAGE_COUNT_OFFSET, DOC_PAGE_COUNT_OFFSET + 4, digits, 4, &edit);
}

namespace {

int undo_or_redo(DocumentStore* s, int* kind, int redo) {
  const HistoryStep* step = redo ? history_to_redo(&s->history) : history_to_undo(&s->history);
  if (step == nullptr) return STORE_NOTHING;
  *kind = step->kind;
  int rc = take_step(s, step, redo);
  // The history moves only once the step has been applied; after a negative result the same step
  // is still the next one to undo or redo.
  if (rc >= 0) {
    if (redo) history_redone(&s->history);
    else history_undone(&s->history);
  }
  return rc;
}

}  // namespace

int store_undo(DocumentStore* s, int* kind) { return undo_or_redo(s, kind, 0); }

int store_redo(DocumentStore* s, int* kind) { return undo_or_redo(s, kind, 1); }

void store_end_history(DocumentStore* s) { history_clear(&s->history); }

// Returns 0 when the rules hold, otherwise the number of the first one broken. Later checks lean
// on earlier ones: the line must be right before its cells and its place can be compared.
int store_check(const DocumentStore* s, int full) {
  int64_t length = store_length(s);
  if (full || s->body.length <= FULL_CHECK_BYTES) {
    if (body_check(&s->body) != 0) return 1;
    AllowedScan scan = {0};
    (void)body_visit(&s->body, 0, s->body.length, scan_allowed, &scan);
    if (scan.bad) return 2;
  } else if (s->body.tree == nullptr || s->body.tree[1].bytes != s->body.length) {
    return 1;
  }
  if (s->line_start < STORE_BODY_START || s->line_start > length) return 3;
  if (store_line_start_of(s, s->line_start) != s->line_start) return 3;
  StoreLine l = store_line_at(s, s->line_start);
  if (s->column < 0 || s->column > l.cells) return 4;
  BodyPlace p = store_place(s, s->line_start);
  // page and line are kept copies of what the index gives; a difference means the body changed
  // without the position being settled again.
  if (p.page != s->page || p.line != s->line) return 5;
  for (int k : {MARK_BLOCK_START, MARK_BLOCK_END}) {
    int64_t m = s->marks[k];
    // A cleared block mark is valid; others must be at a line start, which
    // keep_marks_on_line_starts sees to after body edits.
    if (m == 0) continue;
    if (m < STORE_BODY_START || m > length || store_line_start_of(s, m) != m) return 6;
  }
  for (int k = MARK_BOOKMARK; k < MARK_BOOKMARK + STORE_BOOKMARKS; ++k) {
    if (s->marks[k] < STORE_BODY_START || s->marks[k] > length) return 7;
  }
  if (history_check(&s->history) != 0) return 8;
  return 0;
}
