// Cell entry (mode 3), the screen in which braille is typed: reads chords
// and commands (the chord machine), puts them into the current line or
// acts on them (the line edits), moves between lines, and shows the line
// on row 3 and on the device; while search_entry is 1, the same screen is
// the editor of search_pattern (mode 4).
//
// State: none of its own (the chord machine's and the line edits').
// Invariants: those of the line edits (cell_entry_check) hold between
// commands.
// Calls: the shared editor state, keyboard, configuration, messages, the
// position model, the current line, the line display (show_line), the
// screen writer, the status line (place_cursor, show_status,
// message_pending), the braille output (refresh_braille), the device keys
// (device_event), the chord machine, the line edits and the edit screens'
// helpers; pending_key hands the settings screen its first key.
#pragma once

#include <cstdint>

#include "editor/document/chord_machine.h"
#include "editor/document/edit_screen.h"
#include "editor/document/line_edit.h"

// The screen, run by the mode loop while ProgramMode is MODE_INPUT (and as
// the pattern editor while search_entry is 1).
void cell_entry_screen();

// Left, Right, Home, End in the line; returns the key to act on next (Up or
// Down when the cursor leaves the line).
uint8_t cursor_key(uint8_t key);

// PgUp makes chords complete sooner, PgDn later.
void adjust_chord_timeout(uint8_t key);
