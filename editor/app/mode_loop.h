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

#include "common/result_codes.h"

// Result of mode_loop: LOOP_* in the one list (common/result_codes.h).

int mode_loop();
