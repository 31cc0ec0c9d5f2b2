// Undo and redo history (see edit_history.h).
#include "editor/document/edit_history.h"

#include <cstdlib>
#include <cstring>

namespace {

// Index i counts from the oldest step, not from slot 0: with first 62 and ring_cap 64, step 3 is
// in slot 1. An empty ring has ring_cap 0, so callers must check that step i exists before asking
// for it.
HistoryStep* at(EditHistory* h, int32_t i) { return &h->ring[(h->first + i) % h->ring_cap]; }
const HistoryStep* at(const EditHistory* h, int32_t i) { return &h->ring[(h->first + i) % h->ring_cap]; }

// Releases the byte strings and takes their lengths off the total; the slot stays, and the caller
// must adjust count.
void free_step(EditHistory* h, HistoryStep* s) {
  h->bytes -= s->removed_len + s->inserted_len;
  std::free(s->removed);
  std::free(s->inserted);
  s->removed = s->inserted = nullptr;
  s->removed_len = s->inserted_len = 0;
}

// A copy of n bytes (nullptr for none); false when memory ran out.
bool copy_bytes(const char* from, int64_t n, char** out) {
  *out = nullptr;
  if (n == 0) return true;
  *out = static_cast<char*>(std::malloc(static_cast<size_t>(n)));
  if (*out == nullptr) return false;
  std::memcpy(*out, from, static_cast<size_t>(n));
  return true;
}

// Appends n bytes to a step's byte string.
bool grow_bytes(char** bytes, int64_t* len, const char* more, int64_t n) {
  if (n == 0) return true;
  // realloc takes a null pointer as a fresh allocation, so a string that was empty so far can grow
  // too. When it fails, the old block is untouched and still belongs to the step.
  char* grown = static_cast<char*>(std::realloc(*bytes, static_cast<size_t>(*len + n)));
  if (grown == nullptr) return false;
  std::memcpy(grown + *len, more, static_cast<size_t>(n));
  *bytes = grown;
  *len += n;
  return true;
}

// Steps undone and not redone go when a new step comes.
void drop_redo(EditHistory* h) {
  while (h->count > h->done) {
    free_step(h, at(h, h->count - 1));
    --h->count;
  }
}

// Lowering done along with count is right only when the oldest step is an applied one.
// history_record ensures this by dropping the undone steps first.
void drop_oldest(EditHistory* h) {
  free_step(h, at(h, 0));
  h->first = (h->first + 1) % h->ring_cap;
  --h->count;
  --h->done;
}

// A run must be contiguous: after a step at offset 100 that inserted 2 bytes, only typing at 102
// joins.
bool joins_last(const EditHistory* h, const HistoryStep* s) {
  if (s->kind != STEP_TYPING || h->done == 0 || h->done != h->count) return false;
  const HistoryStep* last = at(h, h->done - 1);
  return last->kind == STEP_TYPING && !last->sealed && last->offset + last->inserted_len == s->offset &&
         last->after.line_start == s->before.line_start;
}

// Room for one more step in the ring (growing it up to the cap).
bool room_for_one(EditHistory* h) {
  if (h->count < h->ring_cap) return true;
  if (h->ring_cap >= HISTORY_STEP_CAP) {
    drop_oldest(h);
    return true;
  }
  // Capacity doubles from 64 up to 32768; the next doubling, 65536, is cut to 50000.
  int32_t cap = h->ring_cap > 0 ? h->ring_cap * 2 : 64;
  if (cap > HISTORY_STEP_CAP) cap = HISTORY_STEP_CAP;
  HistoryStep* ring = static_cast<HistoryStep*>(std::malloc(sizeof(HistoryStep) * static_cast<size_t>(cap)));
  if (ring == nullptr) return false;
  // Steps move with their pointers, oldest first, so first becomes 0 and only the old array is
  // freed. This must come before ring_cap changes, since at() wraps by it.
  for (int32_t i = 0; i < h->count; ++i) ring[i] = *at(h, i);
  std::free(h->ring);
  h->ring = ring;
  h->ring_cap = cap;
  h->first = 0;
  return true;
}

}  // namespace

void history_init(EditHistory* h) { *h = EditHistory{nullptr, 0, 0, 0, 0, 0}; }

void history_clear(EditHistory* h) {
  for (int32_t i = 0; i < h->count; ++i) free_step(h, at(h, i));
  std::free(h->ring);
  history_init(h);
}

int history_record(EditHistory* h, const HistoryStep* step) {
  drop_redo(h);
  if (joins_last(h, step)) {
    HistoryStep* last = at(h, h->done - 1);
    // If only the first string grew, the step is half joined and can't be undone correctly, so the
    // whole history is given up.
    if (!grow_bytes(&last->removed, &last->removed_len, step->removed, step->removed_len) ||
        !grow_bytes(&last->inserted, &last->inserted_len, step->inserted, step->inserted_len)) {
      history_clear(h);
      return HISTORY_NO_MEMORY;
    }
    h->bytes += step->removed_len + step->inserted_len;
    // The step's before cursor and marks stay those of the run's first cell, so one undo goes back
    // to where the run began.
    last->after = step->after;
    std::memcpy(last->marks_after, step->marks_after, sizeof last->marks_after);
  } else {
    if (!room_for_one(h)) {
      history_clear(h);
      return HISTORY_NO_MEMORY;
    }
    // The struct copy still points at the caller's strings; copy_bytes replaces both pointers,
    // leaving the caller's buffers its own.
    HistoryStep copy = *step;
    if (!copy_bytes(step->removed, step->removed_len, &copy.removed) ||
        !copy_bytes(step->inserted, step->inserted_len, &copy.inserted)) {
      std::free(copy.removed);
      history_clear(h);
      return HISTORY_NO_MEMORY;
    }
    copy.sealed = 0;
    *at(h, h->count) = copy;
    ++h->count;
    ++h->done;
    // Added before the trim below, so a large new step can push out older ones, though never
    // itself.
    h->bytes += copy.removed_len + copy.inserted_len;
  }
  while (h->count > 1 && h->bytes > HISTORY_BYTE_CAP) drop_oldest(h);
  return HISTORY_OK;
}

void history_seal(EditHistory* h) {
  if (h->done > 0) at(h, h->done - 1)->sealed = 1;
}

// The pointer leads into the ring, so it holds only until the next history_record or
// history_clear.
const HistoryStep* history_to_undo(const EditHistory* h) { return h->done > 0 ? at(h, h->done - 1) : nullptr; }

const HistoryStep* history_to_redo(const EditHistory* h) { return h->done < h->count ? at(h, h->done) : nullptr; }

// After an undo or a redo the newest applied step is sealed: typing then
// starts a step of its own.
void history_undone(EditHistory* h) {
  if (h->done == 0) return;
  // With done 5, step 4 is sealed here and step 3 by the call below, once done is 4.
  at(h, h->done - 1)->sealed = 1;
  --h->done;
  history_seal(h);
}

void history_redone(EditHistory* h) {
  if (h->done < h->count) ++h->done;
  history_seal(h);
}

int history_check(const EditHistory* h) {
  if (h->done < 0 || h->done > h->count || h->count > h->ring_cap || h->count > HISTORY_STEP_CAP) return 1;
  int64_t bytes = 0;
  for (int32_t i = 0; i < h->count; ++i) {
    const HistoryStep* s = at(h, i);
    if (s->removed_len < 0 || s->inserted_len < 0) return 2;
    // A string's pointer is set exactly when its length is above zero.
    if ((s->removed_len > 0) != (s->removed != nullptr) || (s->inserted_len > 0) != (s->inserted != nullptr)) return 2;
    bytes += s->removed_len + s->inserted_len;
  }
  if (bytes != h->bytes) return 3;
  if (h->count > 1 && h->bytes > HISTORY_BYTE_CAP) return 4;
  return 0;
}
