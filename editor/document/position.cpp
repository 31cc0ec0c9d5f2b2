// The position model over the document store (see position.h).
#include "editor/document/position.h"

#include <cstdlib>
#include <cstring>

#include "editor/ground/configuration.h"
#include "platform/file.h"
#include "platform/memory_stream.h"

// Keeps the editor's idea of where it stands in step with the document store. The store in work
// owns the bytes, position, marks and history; the globals here and the current-line buffer are
// copies that publish_position refreshes after a move or an edit. Moves go through the store and
// then publish. Edits pass through edit_document, also when replace_with_file has first trimmed
// them to the bytes that differ. The idle and fold functions write the journal's changes into the
// working copy, and position_check tests that copies and store agree.
DocumentStore work;
EditJournal work_journal;
int32_t line_start = BODY_START;
int32_t page_no = 0;
int32_t line_no = 0;
int16_t line_end_kind = LINE_END_NONE;

namespace {

constexpr int32_t DEFAULT_LINES_PER_PAGE = 18;
// Quiet seconds after which the journal is folded into the working copy.
constexpr int FOLD_AFTER_IDLE_SECONDS = 30;

// False until the first store_init succeeds, so that reset_position frees only a store that was
// set up.
bool store_ready = false;

}  // namespace

void reset_position() {
  if (store_ready) store_free(&work);
  journal_reset(&work_journal);
  store_ready = store_init(&work, DEFAULT_LINES_PER_PAGE, nullptr) == STORE_OK;
  reset_current_line();
  publish_position();
}

// The journal is detached first, so position_idle and the folds do nothing until one is attached
// again. store_load_end runs even after store_load_bytes failed, and the position is published
// either way; -1 reports a failure of either step.
int position_load(const char* bytes, int64_t n) {
  StoreLoad load;
  work.journal = nullptr;
  store_load_begin(&work, &load);
  int rc = store_load_bytes(&load, bytes, n);
  if (store_load_end(&load, settings.lines_per_page, nullptr) != STORE_OK) rc = STORE_NO_MEMORY;
  publish_position();
  return rc == STORE_OK ? 0 : -1;
}

void publish_position() {
  line_start = static_cast<int32_t>(work.line_start);
  page_no = static_cast<int32_t>(work.page);
  line_no = static_cast<int32_t>(work.line);
  StoreLine l = store_line_at(&work, work.line_start);
  line_end_kind = static_cast<int16_t>(l.end_kind);
  // Counts the line end too, since next is the start of the following line.
  int64_t length = l.next - l.start;
  // Without room for a very long line, as much of it as fits is shown.
  if (!line_buffer_room(length)) length = line_buffer_cap - 1;
  (void)store_read(&work, l.start, line_buffer, length);
  line_buffer[length] = '\0';
  // A line cut to the buffer shows only its whole two-byte cells: with 40 cells in the store but
  // 61 bytes read, line_cells becomes 30.
  int64_t cells = l.cells < length / 2 ? l.cells : length / 2;
  line_cells = static_cast<int32_t>(cells);
  cursor_col = static_cast<int32_t>(work.column < cells ? work.column : cells);
}

// --- moves ----------------------------------------------------------------------

void locate_offset(int32_t target) {
  // A target before the body is taken as its end, as the scan from the
  // body's start would run there.
  store_go(&work, target < BODY_START ? store_length(&work) : target);
  publish_position();
}

void go_line(int32_t start, int32_t column) {
  store_go_line(&work, start, column);
  publish_position();
}

int next_line() {
  if (store_down(&work) != STORE_OK) return 1;
  publish_position();
  return 0;
}

int previous_line() {
  if (store_up(&work) != STORE_OK) return 1;
  publish_position();
  return 0;
}

// Past the last page there is no start to go to, so the move ends at the document's end.
void page_down() {
  if (go_page(page_no + 1) != 0) go_end();
}

void page_up() {
  int32_t target = line_no >= 1 ? page_no : page_no - 1;
  if (target >= 0) (void)go_page(target);
}

int go_page(int32_t page) {
  int64_t start = store_page_start(&work, page);
  if (start < 0) return 1;
  go_line(static_cast<int32_t>(start), 0);
  return 0;
}

// STORE_SIZE_CAP serves as a column beyond the line's cells; publish_position limits cursor_col to
// the last line's end.
void go_end() {
  store_go_line(&work, store_line_start_of(&work, store_length(&work)), STORE_SIZE_CAP);
  publish_position();
}

// Callers may change cursor_col directly; this hands the column to the store and publishes what
// results, so the two agree again.
void set_column(int32_t column) {
  store_set_column(&work, column);
  publish_position();
}

namespace {
bool blank_cell(const char* text, int cells, int c) { return c >= cells || text[2 * c] == ' '; }
}  // namespace

// Sets only cursor_col; the store's column follows when the caller uses set_column. With the cells
// "ab  cd", right from column 1 skips to the blank at 2, then to 4.
void move_word(const char* text, int column, int direction) {
  int cells = count_cells(text);
  int c = column;
  if (direction == WORD_RIGHT) {
    while (c < cells && !blank_cell(text, cells, c)) ++c;
    while (c < cells && blank_cell(text, cells, c)) ++c;
    cursor_col = c;
    return;
  }
  if (column == 0) return;
  for (;;) {
    while (c > 0 && blank_cell(text, cells, c)) --c;
    while (c > 0 && !blank_cell(text, cells, c)) --c;
    if (c != 0 && blank_cell(text, cells, c)) ++c;
    // Starting on a word's first cell, the scan comes back to the same column, so it steps one
    // cell left and tries again: in "ab  cd", left from 4 returns to 4, then goes on from 3 to 0.
    if (c != column || c == 0) break;
    --c;
  }
  cursor_col = c;
}

void set_bookmark(int n) {
  if (n < 0 || n >= BOOKMARK_COUNT) return;
  work.marks[MARK_BOOKMARK + n] = store_cursor(&work);
}

// A mark below BODY_START leads to the document's end, as locate_offset treats such targets.
void goto_bookmark(int n) {
  if (n < 0 || n >= BOOKMARK_COUNT) return;
  locate_offset(static_cast<int32_t>(work.marks[MARK_BOOKMARK + n]));
}

namespace {
int leaving_at_cursor = 0;
}  // namespace

void note_leaving(int at_cursor) { leaving_at_cursor = at_cursor; }

// Cells are two bytes: line_start 100 and column 7 give 114.
int32_t resume_offset() { return leaving_at_cursor ? line_start + 2 * cursor_col : line_start; }

// --- the document ---------------------------------------------------------------

int32_t document_length() { return static_cast<int32_t>(store_length(&work)); }

StoreLine line_at(int32_t start) { return store_line_at(&work, start); }

int document_page_count() { return store_page_count(&work); }

// A refused edit returns before publishing, so the globals keep their values. EDIT_UNLOGGED means
// that the change was made but not journaled.
int edit_document(int32_t from, int32_t to, const char* bytes, int32_t n, int kind, int marks, int32_t cursor) {
  // The changes undo does not take back (the whole-document commands') are
  // journaled or not made.
  StoreEdit edit = {kind, marks, cursor, kind == 0};
  int rc = store_replace(&work, from, to, bytes, n, &edit);
  if (rc == STORE_BAD_RANGE) return EDIT_BAD_BYTES;
  if (rc < 0) return EDIT_REFUSED;
  publish_position();
  return rc == STORE_UNLOGGED ? EDIT_UNLOGGED : EDIT_DONE;
}

namespace {

char* stream_bytes = nullptr;  // the working copy's bytes behind document_stream

// How many of up to limit bytes agree between the document and with:
// forward from at and with (direction 1), or backward from just before
// both (-1); compared a block at a time.
int32_t same_run(int32_t at, const char* with, int32_t limit, int direction) {
  static char block[65536];
  int32_t done = 0;
  while (done < limit) {
    int32_t take = limit - done < static_cast<int32_t>(sizeof block) ? limit - done : static_cast<int32_t>(sizeof block);
    // Going backward, each block ends where the previous one began, so the comparison moves away
    // from at.
    int32_t from = direction > 0 ? at + done : at - done - take;
    const char* theirs = direction > 0 ? with + done : with - done - take;
    (void)store_read(&work, from, block, take);
    // A mismatch is known to lie within this block, which is what stops the unbounded loops below.
    if (std::memcmp(block, theirs, static_cast<size_t>(take)) != 0) {
      // The first (or last) byte that differs within this block.
      int32_t k = 0;
      if (direction > 0) {
        while (block[k] == theirs[k]) ++k;
      } else {
        while (block[take - 1 - k] == theirs[take - 1 - k]) ++k;
      }
      return done + k;
    }
    done += take;
  }
  return done;
}

}  // namespace

// Frees the previous stream's bytes, so only one stream may be open at a time; close it with
// close_document_stream.
FILE* document_stream() {
  int64_t n = store_length(&work);
  std::free(stream_bytes);
  stream_bytes = static_cast<char*>(std::malloc(static_cast<size_t>(n)));
  FILE* f = nullptr;
  if (stream_bytes != nullptr && store_read(&work, 0, stream_bytes, n) == n) {
    f = memory_stream(stream_bytes, static_cast<size_t>(n));
  }
  if (f == nullptr) {
    std::free(stream_bytes);
    stream_bytes = nullptr;
  }
  return f;
}

void close_document_stream(FILE* stream) {
  if (stream != nullptr) std::fclose(stream);
  std::free(stream_bytes);
  stream_bytes = nullptr;
}

int replace_with_file(int32_t from, int32_t to, FILE* bytes, int32_t cursor) {
  long n = file_length(bytes);
  // At least one byte is requested, so an empty file does not look like a failed allocation.
  char* with = n >= 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(n > 0 ? n : 1))) : nullptr;
  if (with == nullptr || std::fseek(bytes, 0, SEEK_SET) != 0 ||
      std::fread(with, 1, static_cast<size_t>(n), bytes) != static_cast<size_t>(n)) {
    std::free(with);
    return EDIT_REFUSED;
  }
  // Only the bytes that differ are replaced: the marks before and after
  // them stay, and the journal records no more than changed.
  int32_t old_length = to - from;
  int32_t common = old_length < n ? old_length : static_cast<int32_t>(n);
  int32_t same_front = same_run(from, with, common, 1);
  // The back run may use only what the front run left, or the two would overlap: for "aaa"
  // becoming "aa" the front takes 2, the back 0, and one byte is deleted.
  int32_t same_back = same_run(to, with + n, common - same_front, -1);
  int rc = EDIT_DONE;
  if (same_front < old_length || same_front < n) {
    rc = edit_document(from + same_front, to - same_back, with + same_front,
                       static_cast<int32_t>(n - same_front - same_back), 0, MARKS_FOLLOW, cursor);
    if (rc == EDIT_BAD_BYTES) rc = EDIT_REFUSED;
  } else {
    locate_offset(cursor);
  }
  std::free(with);
  return rc;
}

int32_t block_mark(int which) { return static_cast<int32_t>(work.marks[which]); }

void set_block_mark(int which, int32_t at) { work.marks[which] = at; }


int undo_edit(int* kind) {
  int rc = store_undo(&work, kind);
  if (rc != STORE_NOTHING) publish_position();
  return rc;
}

int redo_edit(int* kind) {
  int rc = store_redo(&work, kind);
  if (rc != STORE_NOTHING) publish_position();
  return rc;
}

int end_history() {
  // Read before the history is discarded, to tell the caller whether there was any.
  int held = work.history.count > 0;
  store_end_history(&work);
  return held;
}

// Syncs first, then folds when an edit went unlogged, the journal is broken or asks for it, or 30
// quiet seconds passed with records waiting. Either failure gives -1.
int position_idle(int idle_seconds) {
  if (work.journal == nullptr) return 0;
  int rc = journal_sync(work.journal) == JOURNAL_OK ? 0 : -1;
  bool due = work.unlogged || work.journal->broken || journal_wants_fold(work.journal, store_length(&work)) ||
             (idle_seconds >= FOLD_AFTER_IDLE_SECONDS && work.journal->records > 0);
  if (due && fold_working_copy() != 0) rc = -1;
  return rc;
}

int fold_working_copy() {
  if (work.journal == nullptr) return 0;
  if (journal_fold(work.journal, work.header, &work.body) != JOURNAL_OK) return -1;
  // Cleared only after a successful fold, so a failed one stays due at the next idle call.
  work.unlogged = 0;
  return 0;
}

int fold_working_copy_at_end() {
  if (work.journal == nullptr) return 0;
  if (journal_fold_at_end(work.journal, work.header, &work.body) != JOURNAL_OK) return -1;
  work.unlogged = 0;
  return 0;
}

// Returns 0 when all holds, 1 to 5 for a mismatch in the published copies, and 10 plus the store's
// own code otherwise.
int position_check() {
  int code = store_check(&work, 0);
  if (code != 0) return 10 + code;
  if (line_start != work.line_start || page_no != work.page || line_no != work.line) return 1;
  StoreLine l = store_line_at(&work, work.line_start);
  if (line_end_kind != l.end_kind) return 2;
  int64_t length = l.next - l.start;
  // A line too long for the buffer was cut when published, so its length and cells are not
  // compared.
  if (length < line_buffer_cap &&
      (static_cast<int64_t>(std::strlen(line_buffer)) != length || line_cells != l.cells)) {
    return 3;
  }
  if (cursor_col < 0 || cursor_col > line_cells) return 4;
  if (cursor_col != work.column) return 5;
  return 0;
}
