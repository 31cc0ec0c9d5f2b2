// The working copy and the document: copying, comparing, the rewrite of the
// document from the working copy (write_back, save_document), opening
// another document (open_document), and the editor's checks of the working
// copy's header and body with their messages.
//
// State: whether the last save the user asked for failed (for the exit
// status); it works on doc_file, work_file, document_name and read_only
// (editor_state.h).
// Invariants: the document is replaced only by a complete, flushed copy: on
// any failure the old document and the working copy are kept and message 13
// is shown; a read-only document is never written.
// Calls: the shared editor state, configuration, messages, the position
// model (locate_offset), the status line (message_pending), log and backup
// (make_backup), the file copies (copy_file), common/document_file (the
// checks), platform/file and platform/file_replace.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/result_codes.h"
#include "platform/file.h"

// 1 while the last save of the document (F8 or the end's Enter) failed and
// no later one succeeded.
int document_save_failed();

// Result codes: WORK_* in the one list (common/result_codes.h).

// Rewrites the document from the working copy (with_backup: the backup copy
// first when backup_on_save is 1). WORK_OK, or WORK_FAILED after message 13.
int write_back(int with_backup);

// The save command (mode 8).
void save_document();

// The open command (mode 7): 1 when no name was typed, 0 when editing goes
// on, -1 when the new document was refused (the working copy is closed).
int open_document();

// check_header on the working copy: the widths taken from the header (or a
// new header written); refused: message 14, mode 0, the working copy closed,
// WORK_REFUSED.
int check_work_header();

// check_body on the working copy; refused: message 15 with the byte, mode 0,
// the working copy closed, WORK_REFUSED.
int check_work_body();

// update_page_count on the working copy; page_no, line_no and cursor_col
// describe the working copy's position again afterwards. WORK_OK, or
// WORK_FAILED when the working copy could not be read or written: its
// header's page count may then be out of date, and the document is not
// rewritten from it (message 13) until a count succeeds.
[[nodiscard]] int update_work_page_count();

// Opens a document by name: for reading, or created empty when it does not
// exist yet (an existing file that cannot be read is never created anew).
FILE* open_or_create(const char* name, int create);
