// Every record of the editor back to its initial value at once, floor by
// floor from the ground up, with the replaceable key source, device link,
// device byte sink and screen writer back to the real ones: the state of a
// fresh start. The one reset tests, fuzzers and benches call before (and
// after) they drive the editor's modules.
//
// State: none of its own.
// Invariants: after reset_editor every module's reset has run; the files
// held open are forgotten, not closed (close them first).
// Calls: the reset of every module that owns state, on every floor.
#pragma once

void reset_editor();
