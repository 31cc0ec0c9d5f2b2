// The mode loop: runs the screen that ProgramMode names, again and again,
// until the mode becomes 0. The only module that knows every screen.
//
// State: none of its own (ProgramMode, prev_mode, help_request,
// search_entry, ext_key in editor_state.h).
// Invariants: at the top of each pass ProgramMode is a screen's mode (2 to
// 8); a value outside 2..8 becomes 2.
// Calls: every screen (main edit screen, cell entry, search, settings, file
// menu, open, save) and messages (show_help).
#pragma once

// Result of mode_loop.
enum : int {
  LOOP_ENDED = 0,     // ProgramMode became 0: the end-of-editing step follows
  LOOP_ABORTED = -1,  // the open command's new document was refused: shut down
};

int mode_loop();
