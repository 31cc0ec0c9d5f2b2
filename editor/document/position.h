// The position model: the document being edited, held whole in memory by
// the document store (work, with its journal on disk), and the position in
// it as the screens see it. After every move and every edit the store's
// position is published here: line_start, page_no, line_no and
// line_end_kind, and the current line in ground/current_line (line_buffer
// holds the line's bytes with its break, line_cells its cells, cursor_col
// the cursor). The moves between lines, pages, words and bookmarks, the
// block marks, undo and redo, and the one way the screens change the
// document (edit_document) are here; nothing else writes these fields or
// touches the working copy.
//
// State owned here: work and work_journal (reset_position frees the
// document and starts an empty one), line_start, page_no, line_no,
// line_end_kind.
// Invariants (position_check tests them, and the sanitizer build after
// every command of the edit screens):
//   - the published fields are the store's: line_start is a line start
//     (64, after a line break, or after a page break's second byte), page_no
//     and line_no are its page and line, line_buffer holds exactly its bytes;
//   - 0 <= cursor_col <= line_cells, and cursor_col is the store's column;
//   - the store's own invariants (store_check).
// Calls: the document store, the current line, platform/memory_stream,
// platform/file, configuration, and for show_page the line display and
// messages (clear_lines).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/result_codes.h"
#include "editor/document/document_store.h"
#include "editor/ground/current_line.h"

constexpr int32_t BODY_START = 64;     // the body starts after the 64-byte header
constexpr int BOOKMARK_COUNT = 4;

// line_end_kind values.
enum : int16_t { LINE_END_NONE = 0, LINE_END_LINE = 1, LINE_END_PAGE = 2 };

// move_word directions.
enum : int { WORD_LEFT = -1, WORD_RIGHT = 1 };

// The block marks.
enum : int { BLOCK_START = MARK_BLOCK_START, BLOCK_END = MARK_BLOCK_END };

extern DocumentStore work;         // the document being edited
extern EditJournal work_journal;   // its working copy on disk
extern int32_t line_start;         // offset of the current line's first byte
extern int32_t page_no;            // page of the current line, from 0
extern int32_t line_no;            // line within the page, from 0
extern int16_t line_end_kind;      // LINE_END_*

// An empty document, no journal, the position at its start.
void reset_position();

// Holds the working copy's bytes (header and body) as the document, without
// a working copy on disk, the position at the start (for tests and the
// benches; the editor loads through app/working_copy). 0, or -1 when the
// bytes are no body (a refused byte) or too many.
int position_load(const char* bytes, int64_t n);

// Makes the fields above and the current line say the store's position
// (after the store was loaded or changed from outside the moves below).
void publish_position();

// --- moves (each publishes the new position) --------------------------------
// To the line holding offset target (-1: the end of the document), the
// cursor on the cell there (an offset inside a cell counts as that cell's).
void locate_offset(int32_t target);
// To the line starting at start (a line start), the cursor at column
// (limited to the line).
void go_line(int32_t start, int32_t column);
// The next line, the column kept (limited); 1 on the last line (nothing moves).
int next_line();
// The previous line, the column kept (limited); 1 on the first line.
int previous_line();
// To the start of the next page (when the current line has a break): the
// next page's first line, or at the end the last line (after its last
// cell) or the empty line after a final break.
void page_down();
// To the start of this page, or of the previous one from a page's first line.
void page_up();
// To the first line of page (from 0); 1 when the document ends first
// (nothing moves).
int go_page(int32_t page);
// To the end: the last line with the cursor after its last cell.
void go_end();
// The cursor column, limited to the line.
void set_column(int32_t column);
// Sets cursor_col to the neighbouring word start in the line text.
void move_word(const char* text, int column, int direction);
// The bookmarks: each is a place in the document that follows the edits.
void set_bookmark(int n);
void goto_bookmark(int n);
// The page view: the lines of the page from its first line on rows 3 to 20,
// or rows 3 to 22 cleared when not on a page's first line.
void show_page();

// The screen that ends leaves the position at the line's start (the main
// screen) or at the cursor (cell entry); that is what the resume log keeps.
void note_leaving(int at_cursor);
int32_t resume_offset();

// --- the document -------------------------------------------------------------
// Bytes of the working copy (header and body).
int32_t document_length();
// The line at a line start (its text end, the next line's start, its cells
// and end kind).
StoreLine line_at(int32_t start);
// The page count the header gets.
int document_page_count();

// Results of the edits: EDIT_* in the one list (common/result_codes.h).

// The one way the document changes: bytes [from, to) become the n bytes
// given; kind (STEP_*) is what undo calls it (0: not undone, as the
// whole-document commands' changes, which are journaled or not made), marks
// how the block marks follow (MARKS_*), cursor where the cursor stands
// afterwards. EDIT_*. The screens go through change_document (edit_screen),
// which says what went wrong.
[[nodiscard]] int edit_document(int32_t from, int32_t to, const char* bytes, int32_t n, int kind, int marks,
                                int32_t cursor);
// The whole-document commands' way in and out: a read-only stream over
// the working copy (header and body, at offset 0), nullptr with message
// 157 when there is no memory for it; and the replacement of [from, to) by
// what a file holds (their output), made as one change of the bytes that
// differ, not kept by undo, the cursor at cursor afterwards. EDIT_DONE,
// EDIT_UNLOGGED, or EDIT_REFUSED (nothing changed). document_stream gives
// nullptr when there is no memory for it.
FILE* document_stream();
void close_document_stream(FILE* stream);
[[nodiscard]] int replace_with_file(int32_t from, int32_t to, FILE* bytes, int32_t cursor);

// The block marks (0: cleared).
int32_t block_mark(int which);
void set_block_mark(int which, int32_t at);

// Undo and redo: the store's STORE_OK (with *kind the step's STEP_*),
// STORE_NOTHING, STORE_UNLOGGED, or a negative code.
int undo_edit(int* kind);
int redo_edit(int* kind);
// Ends the history (the open command and the whole-document commands); 1
// when it held anything.
int end_history();

// While the editor waits for a key: the journal's records are forced to
// the disk, and the journal is folded into the working copy when it has
// grown, when it could not be written (a full disk that may have cleared),
// or after idle_seconds of quiet. 0, or -1 when something could not be written.
int position_idle(int idle_seconds);
// Writes everything to the working copy. 0, or -1 when it could not be
// written.
int fold_working_copy();
// The same at the end of editing (journal_fold_at_end: nothing forced when
// the document was saved since the last edit).
int fold_working_copy_at_end();

// Tests the invariants above. 0 when they hold, otherwise a nonzero code
// naming the first that fails.
int position_check();
