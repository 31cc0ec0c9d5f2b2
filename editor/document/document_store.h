// The document store: the one owner of the document being edited.
//
// It holds the working copy's bytes in memory (the 64-byte header, and the
// body with its line and page index, body_text), the position (the current
// line's start, its page and line, the cursor column), the block marks and
// bookmarks, the history of edits (edit_history) and, when it has one, the
// crash-proof working copy on disk (edit_journal). Every change of the
// document is one call of store_replace, which keeps all of these in step:
// the bytes, the index, the marks (they follow the lines and cells they
// mark), the history, the journal record, and the position.
//
// Offsets are the working copy's file offsets: the header is 0 to 63, the
// body starts at STORE_BODY_START. Line and page rules are body_text's.
//
// State: DocumentStore records (the editor keeps one; tests make their own).
// Invariants (store_check tests them; the sanitizer build runs it after
// every command):
//   - the body's index equals a fresh scan, and every body byte is one a
//     body may hold (0x20-0x5F, CR, LF, FF);
//   - line_start is a line start (64, after a line break, or after a page
//     break's second byte), 0 <= column <= the line's cells, and page and
//     line are the index's for line_start;
//   - a block mark is 0 (cleared) or a line start; a bookmark lies in the
//     body (64 to its end);
//   - the history and the journal keep their own invariants.
// Calls: body_text, edit_history, edit_journal; the document format's
// constants and byte table (common/document_file).
#pragma once

#include <cstdint>

#include "common/result_codes.h"
#include "editor/document/body_text.h"
#include "editor/document/edit_history.h"
#include "editor/document/edit_journal.h"

constexpr int64_t STORE_BODY_START = 64;
constexpr int STORE_HEADER_SIZE = 64;
constexpr int64_t STORE_SIZE_CAP = 0x7FFFFFFF;  // the editor's offsets are 32-bit
constexpr int STORE_BOOKMARKS = 4;

// Marks, as the history keeps them.
enum : int { MARK_BLOCK_START = 0, MARK_BLOCK_END = 1, MARK_BOOKMARK = 2 };

// Result codes: STORE_* in the one list (common/result_codes.h).

// How an edit moves the block marks (bookmarks always follow the cells).
enum : int {
  MARKS_FOLLOW = 0,      // marks after the edit shift; a break put in at a mark's line start moves it down
  MARKS_JOIN = 1,        // a break removed: the line after it is joined, its marks are cleared
  MARKS_WHOLE_LINE = 2,  // a whole line removed: its marks are cleared
  MARKS_BLOCK_COPY = 3,  // the block copy: marks before the copy follow it, a copy into the block clears them
  MARKS_CLEAR_BLOCK = 0x10,  // added to a rule: an edit of a line in the block (from the
                             // current line's start) clears the block first
};

// One edit's intent: what the history calls it (STEP_*, or 0 for a change
// the history does not keep, such as the page count), how the marks move,
// where the cursor is afterwards (a file offset), and whether it must reach
// the journal or not be made at all (the whole-document commands: a full
// disk then leaves the document as it was).
struct StoreEdit {
  int kind;
  int marks;
  int64_t cursor;
  int journaled_or_nothing;
};

// The line-end kinds (as the position model's LINE_END_*).
enum : int { STORE_LINE_END_NONE = 0, STORE_LINE_END_LINE = 1, STORE_LINE_END_PAGE = 2 };

// A line of the document.
struct StoreLine {
  int64_t start;     // its first byte
  int64_t text_end;  // its first control byte (CR, LF, FF): its cells end there
  int64_t next;      // the next line's start; the body's end for the last line
  int64_t cells;     // (text_end - start) / 2
  int end_kind;      // STORE_LINE_END_*
};

struct DocumentStore {
  char header[STORE_HEADER_SIZE];
  BodyText body;
  int64_t line_start;  // the current line
  int64_t column;      // the cursor's cell column, 0..cells
  int64_t page;        // page and line of the current line, from 0
  int64_t line;
  int64_t marks[HISTORY_MARKS];  // block start, block end (0: cleared), the four bookmarks
  EditHistory history;
  EditJournal* journal;  // the working copy on disk; nullptr: none
  int unlogged;          // an edit since the last fold could not be journaled
};

// An empty document (no header yet, empty body); journal may be nullptr.
[[nodiscard]] int store_init(DocumentStore* s, int32_t lines_per_page, EditJournal* journal);
void store_free(DocumentStore* s);

// Loading a document's bytes: the header, then the body; a byte 0x1A ends
// the content (it and what follows are not taken). A body byte that a body
// may not hold refuses the load.
struct StoreLoad {
  DocumentStore* store;
  int64_t seen;          // bytes taken so far
  int ended;             // 0x1A seen: the rest is ignored
  int refused_byte;      // the first byte refused, or -1
  int64_t refused_at;    // its offset
};
void store_load_begin(DocumentStore* s, StoreLoad* load);
// STORE_OK, STORE_REFUSED (a body byte refused), STORE_TOO_BIG or STORE_NO_MEMORY.
[[nodiscard]] int store_load_bytes(StoreLoad* load, const char* bytes, int64_t n);
// Builds the index; the position goes to the first line and the history is
// empty. header_length (may be null) gets how many header bytes were read
// (64 for any document; less for an empty or cut file).
[[nodiscard]] int store_load_end(StoreLoad* load, int32_t lines_per_page, int64_t* header_length);
// A resume: the working copy on disk and the edits its journal holds
// (s->journal, opened). *load tells of a refused byte; out says what was
// found (edit_journal's RESUME_*). The position goes to where the last
// edit left the cursor, or to the first line. STORE_OK, STORE_REFUSED,
// STORE_TOO_BIG, STORE_NO_MEMORY or STORE_IO_FAILED.
[[nodiscard]] int store_resume(DocumentStore* s, StoreLoad* load, ResumeResult* out);
// Puts a header in place (a new document's, or the padding of a short one).
void store_set_header(DocumentStore* s, const char header[STORE_HEADER_SIZE]);

// Length of the working copy (header and body).
int64_t store_length(const DocumentStore* s);
// Copies up to n bytes from offset at (header or body); the bytes copied.
int64_t store_read(const DocumentStore* s, int64_t at, char* out, int64_t n);
// Calls visit with the working copy's bytes [from, to) in pieces, in
// order, until it returns nonzero (which is returned).
int store_visit(const DocumentStore* s, int64_t from, int64_t to,
                int (*visit)(const char* p, int64_t n, void* ctx), void* ctx);

// The line that starts at start (a line start).
StoreLine store_line_at(const DocumentStore* s, int64_t start);
// The start of the line holding offset at.
int64_t store_line_start_of(const DocumentStore* s, int64_t at);
// The start of page (from 0), or -1 when the document ends first.
int64_t store_page_start(const DocumentStore* s, int64_t page);
// The page count the header gets (1 to 9999).
int store_page_count(const DocumentStore* s);
// The page and line of an offset's line.
BodyPlace store_place(const DocumentStore* s, int64_t at);

// Moves: to the line holding an offset, the cursor on the cell there (an
// offset inside a cell or beyond the line's cells is taken to the cell
// boundary before it, within the line). A move that changes the position
// seals the history's last step (typing after it starts a new step).
void store_go(DocumentStore* s, int64_t at);
// To a line start with the cursor at column (limited to the line).
void store_go_line(DocumentStore* s, int64_t line_start, int64_t column);
// The next line (the column kept, limited); STORE_NOTHING on the last line.
int store_down(DocumentStore* s);
// The previous line (the column kept, limited); STORE_NOTHING on the first.
int store_up(DocumentStore* s);
// The cursor column, limited to the line.
void store_set_column(DocumentStore* s, int64_t column);
// The cursor's offset: line_start + 2 x column.
int64_t store_cursor(const DocumentStore* s);

// The one edit primitive: bytes [from, to) become the n given bytes.
// Within the header only a same-length overwrite is taken. STORE_OK,
// STORE_UNLOGGED (done; the journal failed), or a negative code with
// nothing changed.
[[nodiscard]] int store_replace(DocumentStore* s, int64_t from, int64_t to, const char* bytes, int64_t n,
                                const StoreEdit* edit);
// The lines per page the index counts with (the header's field is not
// touched: the caller writes it with store_replace).
[[nodiscard]] int store_set_lines_per_page(DocumentStore* s, int32_t lines_per_page);
// Writes the page count into the header (journaled, not in the history).
[[nodiscard]] int store_update_page_count(DocumentStore* s);

// Undo and redo: STORE_OK with *kind the step's STEP_* kind, STORE_NOTHING
// when there is nothing, or STORE_UNLOGGED.
[[nodiscard]] int store_undo(DocumentStore* s, int* kind);
[[nodiscard]] int store_redo(DocumentStore* s, int* kind);
// Ends the history (the open command and the whole-document commands).
void store_end_history(DocumentStore* s);

// Tests the invariants: 0, or a number naming the first that fails. With
// full 0 the body's bytes and index are checked only near the position (an
// O(log n) check for every command of a long book); with 1, whole.
int store_check(const DocumentStore* s, int full);
