// Moving whole pages between the working copy and other document files:
// insert_pages copies a page range of another document in front of the
// current line, write_pages writes a page range to a new document,
// split_document moves everything from a page on into a new document and
// cuts the working copy there. Also the numbered output names ("VOL?" ->
// "VOL001.zdi"). The page walking and copying is in page_transforms.
//
// State owned here: cancel_count, the commands cancelled since the file menu
// last looked (the menu reads it and sets it back to 0).
// Invariants:
//   - a cancelled command has changed neither the working copy nor any
//     existing file (the overwrite question comes before the file is made);
//   - the scratch file is empty before and after every command;
//   - split_document cuts the working copy only after the new file has been
//     written completely and closed;
//   - every page break written to a new file or inserted is FF and a space.
// Calls: the shared editor state (scratch_file, read_only),
// configuration (lines_per_page), messages, keyboard (typed lines, get_key)
// the position model (line_start, locate_offset, splice primitives), the
// page transforms (copy_pages, find_page_start, typed_number) and
// platform/file_replace (new documents written beside and renamed).
#pragma once

#include <cstdint>
#include <cstdio>

#include "editor/files/page_transforms.h"
#include "editor/ground/editor_state.h"

// number_name replaces "?" by up to five digits and ".zdi": eight more
// characters at most, so a typed name is bounded to leave that room.
constexpr int NUMBER_NAME_ROOM = 8;
constexpr int TYPED_NAME_CAP = NAME_CAP - NUMBER_NAME_ROOM;
constexpr int32_t NUMBER_NAME_LIMIT = 99999;  // the highest number tried

extern int16_t cancel_count;

void reset_split_join();

// The scratch file emptied for the output a command stages there; 0, or
// -1 when it cannot be.
int empty_scratch();

// 1 when nothing is at the name (a dangling link included), else 0. The
// name is looked at, not opened: opening a pipe would wait for a writer.
int file_missing(const char* name);

// Replaces the text from the first "?" of name (capacity cap) by the first
// three-digit number n from 1 on (more digits after 999) for which
// "<prefix>nnn.zdi" is missing. 0, or -1 (name unchanged) when no number up
// to NUMBER_NAME_LIMIT is free or the result does not fit.
int number_name(char* name, int cap);

// The "<" command: a page range of another document in front of the
// current line. Leaves line_start at the first inserted line.
void insert_pages();

// The ">" command: a page range of the working copy to a new document.
void write_pages();

// The "B" command: the pages from a page on into a new document, the
// working copy cut there. Leaves line_start at the new end.
void split_document();
