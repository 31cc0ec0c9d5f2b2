// The terminal's size against the 80 x 25 screen the editor lays out: a
// smaller terminal is named at start (with a key to go on once it has been
// made larger) and whenever it is made smaller while the editor runs, and
// it is said when the size is enough again. Lines are cut at the edge, never
// wrapped (the console's autowrap is off), so nothing is lost meanwhile.
//
// State: the size last found too small (so that each change is told once).
// Calls: platform/console_terminal (size), platform/console_in (whether
// keys come from a terminal), messages, keyboard (the key at start).
#pragma once

// At start, after the opening lines.
void check_terminal_at_start();

// After a change of the terminal's size (cheap when there was none): called
// by the line display before it draws.
void check_terminal_resized();
