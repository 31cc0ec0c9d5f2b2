// The file menu (mode 6): one-key commands on the whole document or on
// files. Copy and list the document file (the command interpreter's COPY
// and DIR), page format, go to a page, page numbering, the document report,
// blank cells removed at line ends, the text hand-over to the user's
// zodisub.bat, the four bookmarks, and the page-range commands of
// split_join (insert, write, split).
//
// State owned here: the outside command a key has prepared for the menu to
// run (menu_command); it is empty between keys. The cancel count belongs to
// split_join.
// Invariants: line_buffer is empty before every key and when the menu ends;
// every change goes to the working copy (never the document file); a
// command that cannot finish leaves the working copy as it was.
// Calls: the shared editor state, configuration, keyboard, messages, the
// position model, the file copies (copy_file), split_join, the command
// interpreter, the console output and the file replacement of platform/.
#pragma once

#include <cstdint>
#include <cstdio>

#include "editor/ground/editor_state.h"

// What the menu runs after a key (step 5 of the menu).
enum : int {
  MENU_RUN_NONE = 0,    // nothing: the menu shows device message 9
  MENU_RUN_COPY = 1,    // COPY of the document file to the typed destination
  MENU_RUN_DIR = 2,     // DIR of the document file
  MENU_RUN_SCRIPT = 3,  // the user's zodisub.bat
};

struct MenuCommand {
  int kind;                     // MENU_RUN_*
  char argument[NAME_CAP];      // COPY: the typed destination
};

extern MenuCommand menu_command;

void reset_file_menu();

// The screen of MODE_FILES: returns when ProgramMode changes or help is
// asked for.
void file_menu();

// The page format line: exactly four digits give cells per line (first two)
// and lines per page (last two) and 1; anything else gives 0.
int parse_page_format(const char* line, int16_t* cells, int16_t* lines);

// The page a go-to line names, counted from 0, from the current page
// counted from 1: "+n" and negative values move relative to it, other
// values are absolute; below the first page it is the first page.
int32_t goto_target(const char* line, int32_t current_page);

// 1 when the hand-over's first line names a text file: it starts with "<"
// and its part from the last "." on is ".txt" in either case.
int names_text_file(const char* line);

// Reads a body from in's position to its end and calls report with the
// page (from 0) of each over-long line. A line is over-long when it has more than cells_per_line
// cells and a byte above the space stands from cell cells_per_line on.
// Returns the number of over-long lines.
int32_t find_over_long_lines(FILE* in, int cells_per_line, int32_t lines_per_page,
                             void (*report)(int32_t page, void* context), void* context);

// Copies a body from in's position to out with the blank cells at the ends
// of lines (before a CR, or before an LF) removed; the number removed.
int32_t remove_line_end_blanks(FILE* in, FILE* out);

// Page numbering from in's position (the first line of a page) to the end:
// every page's first line cut or filled to index_width - 1 cells and the
// number (from first; none when first <= 0) appended as cells, in braille
// letters unless digits is set; the rest copied unchanged to out. Returns
// the last number used, or first - 1 when none was; *pages gets the pages
// numbered (0: nothing was read).
int32_t number_page_lines(FILE* in, FILE* out, int32_t lines_per_page, int index_width,
                          int32_t first, int digits, int32_t* pages);
