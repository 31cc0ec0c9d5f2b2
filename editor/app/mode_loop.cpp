// The mode loop (see mode_loop.h).
#include "editor/app/mode_loop.h"

#include "editor/app/settings_screen.h"
#include "editor/app/working_copy.h"
#include "editor/document/search.h"
#include "editor/display/messages.h"
#include "editor/document/cell_entry.h"
#include "editor/document/main_screen.h"
#include "editor/files/file_menu.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"

namespace {

void run_search() {
  // With no pattern there is nothing to find: clearing ext_key makes both branches below fail, so
  // only the return to edit mode is left.
  if (search_pattern[0] == '\0') ext_key = 0;
  if (ext_key == SCAN_CTRL_DOWN) {
    search_forward();
  } else if (ext_key == SCAN_CTRL_UP) {
    search_backward();
  }
  search_entry = 0;
  prev_mode = -1;
  ProgramMode = MODE_EDIT;
}

}  // namespace

// The tests are separate ifs, so a mode set by one screen runs in the same pass when its test lies
// further down; otherwise it waits for the next pass.
int mode_loop() {
  while (ProgramMode != MODE_END) {
    if (ProgramMode > MODE_SAVE || ProgramMode < MODE_EDIT) ProgramMode = MODE_EDIT;
    if (ProgramMode == MODE_EDIT) main_edit_screen();
    if (ProgramMode == MODE_INPUT) cell_entry_screen();
    if (ProgramMode == MODE_SEARCH && help_request == 0) {
      if (search_entry == 0) {
        // The pattern is entered through the second edit mode first.
        search_entry = 1;
        ProgramMode = MODE_INPUT;
        // Skips the clearing of search_entry at the loop's end; without that the search would ask
        // for its pattern again instead of running.
        continue;
      }
      run_search();
    }
    if (ProgramMode == MODE_SETTINGS) edit_settings();
    if (ProgramMode == MODE_FILES) file_menu();
    if (ProgramMode == MODE_OPEN) {
      // An abort leaves at once, and run_editor then skips the end-of-editing question.
      if (open_document() < 0) return LOOP_ABORTED;
      prev_mode = -1;
      ProgramMode = MODE_EDIT;
    }
    if (ProgramMode == MODE_SAVE) {
      save_document();
      prev_mode = -1;
      ProgramMode = MODE_EDIT;
    }
    if (help_request == 1) {
      show_message(MSG_BEFORE_HELP);
      show_help();
      help_request = 0;
    }
    search_entry = 0;
  }
  return LOOP_ENDED;
}
