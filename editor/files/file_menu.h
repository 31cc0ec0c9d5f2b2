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
// position model, the file copies (copy_file), the page transforms,
// split_join, the command interpreter (COPY, DIR, the hand-over's batch file),
// the console output and the file replacement of platform/.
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

// 1 when the hand-over's first line names a text file: it starts with "<"
// and its part from the last "." on is ".txt" in either case.
int names_text_file(const char* line);
