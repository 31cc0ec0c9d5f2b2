// The display form of a cell (see cell_forms.h).
#include "editor/display/cell_forms.h"

#include "common/document_file.h"
#include "editor/ground/editor_state.h"

// Shared by all callers: the next cell_to_text overwrites it, so use or copy the form first.
char cell_form[CELL_FORM_CAP];

void cell_to_text(char c) {
  const CellEntry* e = find_cell_entry(cell_table(), c);
  // The table is asked before the blank test, so an entry for the space character wins.
  if (e != nullptr) {
    cell_form[0] = static_cast<char>(e->display[0]);
    cell_form[1] = static_cast<char>(e->display[1]);
  } else if (c == ' ') {
    cell_form[0] = ' ';
    cell_form[1] = ' ';
  } else {
    cell_form[0] = CELL_FORM_MISSING[0];
    cell_form[1] = CELL_FORM_MISSING[1];
  }
  cell_form[2] = '\0';
}
