// The history of edits, for undo and redo.
//
// Every change of the document is one replacement (bytes [offset, offset +
// removed) became the inserted bytes); a step keeps both byte strings, where
// the cursor stood before and after, and the marks before and after, so
// that undoing puts back exactly the bytes, the cursor and the marks there
// were, and redoing the ones after. A run of typed cells in one line, each
// following the last, is one step.
//
// State: one EditHistory record per document, owning its steps and their
// bytes (freed by history_clear). Steps live in a ring: the oldest are
// given up when there are more than HISTORY_STEP_CAP of them or their bytes
// pass HISTORY_BYTE_CAP; the newest step is always kept.
// Invariants (history_check tests them):
//   - 0 <= done <= count <= HISTORY_STEP_CAP; the steps [0, done) are applied
//     (undo takes step done - 1), [done, count) were undone (redo takes step
//     done);
//   - bytes is the sum of the byte strings of all count steps.
// Calls: the C library only.
#pragma once

#include <cstdint>

#include "common/result_codes.h"

constexpr int32_t HISTORY_STEP_CAP = 50000;
constexpr int64_t HISTORY_BYTE_CAP = 32 << 20;
constexpr int HISTORY_MARKS = 6;  // the two block marks and the four bookmarks

// What a step did, for the message that says what was undone.
enum : int {
  STEP_TYPING = 1,        // cells typed (a run of them is one step)
  STEP_BREAK = 2,         // a line break, a page break or a blank cell put in
  STEP_DELETE = 3,        // a cell or a break deleted (a join)
  STEP_DELETE_LINE = 4,   // a whole line deleted
  STEP_BLOCK_COPY = 5,    // a marked block copied
  STEP_OTHER = 6,         // any other change
};

// Where the cursor stands: a line start and a cell column in it.
struct HistoryCursor {
  int64_t line_start;
  int32_t column;
};

struct HistoryStep {
  int kind;
  int64_t offset;
  char* removed;
  int64_t removed_len;
  char* inserted;
  int64_t inserted_len;
  HistoryCursor before, after;
  int64_t marks_before[HISTORY_MARKS];
  int64_t marks_after[HISTORY_MARKS];
  int sealed;  // no later typing joins this step
};

struct EditHistory {
  HistoryStep* ring;
  int32_t ring_cap;
  int32_t first;  // ring index of the oldest step
  int32_t count;
  int32_t done;
  int64_t bytes;
};

// Result codes: HISTORY_* in the one list (common/result_codes.h).

void history_init(EditHistory* h);
// Forgets every step and frees them.
void history_clear(EditHistory* h);

// Records a replacement just made. Steps undone and not redone are given up.
// A typing step joins the last one when that is an unsealed typing step of
// the same line that ends where this one starts.
[[nodiscard]] int history_record(EditHistory* h, const HistoryStep* step);
// Seals the newest step: the next typed cell starts a new one (after a move).
void history_seal(EditHistory* h);

// The step an undo (a redo) would take, or nullptr; history_undone and
// history_redone move past it once it has been applied.
const HistoryStep* history_to_undo(const EditHistory* h);
const HistoryStep* history_to_redo(const EditHistory* h);
void history_undone(EditHistory* h);
void history_redone(EditHistory* h);

// Tests the invariants: 0, or the number of the first that fails.
int history_check(const EditHistory* h);
