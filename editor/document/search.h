// The cell-pattern search: search_forward and search_backward move the
// cursor to the next or previous place of search_pattern in the working
// copy, the cell under the cursor included; only matches that start on a
// cell boundary (an even byte offset from the start of their line, never
// the second byte of a page break) count. The document is read in large
// windows, one memmem over each.
//
// State owned here: the window over the document (read again for every
// search).
// Invariants: a search either moves to a match (the line there becomes the
// current line) or leaves the cursor where it was and shows message 124.
// Calls: the shared editor state (search_pattern), the position model
// (the document, line_start, locate_offset), the current line, the line
// display (show_line), the status line (show_status), messages
// (show_message), configuration (device_on).
#pragma once

constexpr int SEARCH_PATTERN_MAX = 126;     // 63 cells

// Moves to the next place of search_pattern at or after the cursor, or shows
// message 124 and leaves the cursor where it was.
void search_forward();

// Moves to the previous place of search_pattern at or before the cursor, or
// shows message 124 and leaves the cursor where it was.
void search_backward();
