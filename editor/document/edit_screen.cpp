// What both edit screens share (see edit_screen.h).
#include "editor/document/edit_screen.h"

#include "editor/device/device_keys.h"
#include "editor/display/messages.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "serial/serial_driver.h"

// The cast matters where char is signed: byte 0xE9 would be -23 there and fail the test, but as
// unsigned it is 233 and counts as a cell.
bool is_cell_char(char c) { return static_cast<unsigned char>(c) >= 0x20; }

bool pattern_editor() { return search_entry == 1; }

void announce(int message) {
  show_message(message);
  message_pending = 1;
}

bool device_event_arrived() {
  return device_event.group != 0 || device_event.code != 0 || device_event.extra != 0;
}

int device_keys_on() { return settings.device_on == 1 && settings.device_keys != 0; }

// The serial count is asked for only when the device's keys are in use; otherwise the answer is 0
// at once.
int device_byte_waiting() { return device_keys_on() && serial_rx_count(0) > 0; }

namespace {

// Message 157 has been shown for the journal's present trouble.
bool trouble_shown = false;

// Shows the message once per spell of trouble: the flag stays set until idle_for_journal finds the
// journal working again.
void say_trouble() {
  if (trouble_shown) return;
  trouble_shown = true;
  announce(MSG_WRITE_FAILED);
}

// The message that says what an undone (redone) step was.
int message_of_step(int kind, int redo) {
  if (redo) return MSG_REDONE;
  switch (kind) {
    case STEP_TYPING: return MSG_UNDONE_TYPING;
    case STEP_BREAK: return MSG_UNDONE_BREAK;
    case STEP_DELETE: return MSG_UNDONE_DELETE;
    case STEP_DELETE_LINE: return MSG_UNDONE_LINE;
    case STEP_BLOCK_COPY: return MSG_UNDONE_BLOCK;
    default: return MSG_UNDONE_OTHER;
  }
}

int undo_or_redo(int redo) {
  int kind = 0;
  int rc = redo ? redo_edit(&kind) : undo_edit(&kind);
  // Tested before the sign of rc, so an empty history gets its own message and not the write
  // failure.
  if (rc == STORE_NOTHING) {
    announce(redo ? MSG_NOTHING_TO_REDO : MSG_NOTHING_TO_UNDO);
    return 1;
  }
  if (rc < 0) {
    announce(MSG_WRITE_FAILED);
    return 1;
  }
  announce(message_of_step(kind, redo));
  // The step itself was done, so the result is still 0; the trouble message comes after the step's
  // and is the later of the two.
  if (rc == STORE_UNLOGGED) say_trouble();
  return 0;
}

}  // namespace

int report_change(int result) {
  if (result == EDIT_UNLOGGED) say_trouble();
  if (result < 0) announce(MSG_WRITE_FAILED);
  return result < 0 ? -1 : 0;
}

int change_document(int32_t from, int32_t to, const char* bytes, int32_t n, int kind, int marks, int32_t cursor) {
  int rc = edit_document(from, to, bytes, n, kind, marks, cursor);
  // Returned before report_change, which knows only 0 and -1; no message is shown, so the caller
  // must handle -2.
  if (rc == EDIT_BAD_BYTES) return -2;
  return report_change(rc);
}

int undo_change() { return undo_or_redo(0); }

int redo_change() { return undo_or_redo(1); }

void end_change_history() {
  if (end_history()) announce(MSG_HISTORY_ENDED);
}

// The flag is cleared only when the idle work succeeds and work.unlogged is 0. If it succeeds with
// changes still unlogged, the flag stays as it was, so the message is not repeated.
void idle_for_journal(int idle_seconds) {
  if (position_idle(idle_seconds) != 0) {
    say_trouble();
  } else if (!work.unlogged) {
    trouble_shown = false;
  }
}
