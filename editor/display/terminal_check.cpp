// The terminal's size against the screen (see terminal_check.h).
#include "editor/display/terminal_check.h"

#include "editor/display/messages.h"
#include "editor/ground/keyboard.h"
#include "platform/console_in.h"
#include "platform/console_terminal.h"

namespace {

int told_small = 0;  // 1 while the terminal was last told too small

// 1 when the terminal says its size and it is smaller than the screen (the
// message shown).
int tell_if_small() {
  int rows = 0, columns = 0;
  if (terminal_size(&rows, &columns) != 0 || !terminal_too_small(rows, columns)) return 0;
  show_formatted(MSG_TERMINAL_SMALL, columns, rows);
  return 1;
}

}  // namespace

void check_terminal_at_start() {
  (void)terminal_size_changed();
  told_small = tell_if_small();
  if (told_small && console_is_terminal()) {
    show_message(MSG_KEY_TO_START);
    flush_keyboard(1);
    clear_lines(KEY_PROMPT_ROW, KEY_PROMPT_ROW);
  }
}

void check_terminal_resized() {
  if (!terminal_size_changed()) return;
  int small = tell_if_small();
  if (!small && told_small) show_message(MSG_TERMINAL_ENOUGH);
  told_small = small;
}
