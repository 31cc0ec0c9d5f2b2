// The document and its working copy: loading a document into the document
// store and starting the working copy from it (start-up and the open
// command), resuming a working copy left by an earlier run ("zodi . /T")
// after checking whose it is, the checks of the header and the body with
// their messages, comparing, and the rewrite of the document from the store
// (write_back, save_document).
//
// State: whether the last save the user asked for failed (for the exit
// status); it works on doc_file, document_name and read_only (editor_state.h)
// and the position model's document and journal.
// Invariants:
//   - the document is replaced only by a complete copy forced to the disk:
//     on any failure the old document and the working copy are kept and
//     message 13 is shown; a read-only document is never written;
//   - the working copy is written only for a document whose header and body
//     were accepted, and its journal always names the document it belongs
//     to (its name, and its size and time when loaded or last written);
//   - a resume takes a working copy only when its journal names the
//     document the resume is for, and that document is as it was then.
// Calls: the shared editor state, configuration, messages, the position
// model (the document store and its journal), the status line
// (message_pending), log and backup (make_backup), common/document_file
// (the header's checks), platform/file, platform/file_replace,
// platform/durable_file (the document's stamp) and platform/memory_stream.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/result_codes.h"
#include "platform/file.h"

// 1 while the last save of the document (F8 or the end's Enter) failed and
// no later one succeeded.
int document_save_failed();

// Result codes: WORK_* in the one list (common/result_codes.h).

// Takes the lock of the working copy's journal (prog_base + "jnl"), held for
// the whole run: WORK_OK, WORK_REFUSED when another editor holds it,
// WORK_FAILED when the journal cannot be made (a read-only folder).
int open_working_copy();
void close_working_copy();

// Reads the open document into the document store (the bytes a body may
// not hold are noted for check_work_body). WORK_OK, or WORK_FAILED after
// message 174 (too large for memory) or 13 (unreadable).
int load_document(FILE* document);

// check_header on the document held: the widths taken from the header (or a
// new header made for an empty document); refused: message 14, mode 0,
// WORK_REFUSED.
int check_work_header();

// The body's check, from the load: refused: message 15 with the byte, mode
// 0, WORK_REFUSED.
int check_work_body();

// Starts the working copy on disk from the document held (its journal
// names document_name as it is now). WORK_OK, or WORK_FAILED.
int start_working_copy();

// "zodi . /T": reads the working copy and its journal into the store.
// have_log: document_name came from the log; without it the journal says
// which document it is. WORK_OK; WORK_REFUSED with message 171, 172 or 173
// (the working copy belongs to another document, the document changed since,
// or nobody knows whose it is: both files are left as they are);
// WORK_MISSING (no working copy; nothing shown); or WORK_FAILED (message
// 13 or 174: it cannot be read or held). The
// position goes to where the last edit left the cursor, else to
// *resume_at.
int resume_working_copy(int have_log, int32_t resume_at);

// Rewrites the document from the working copy (with_backup: the backup copy
// first when backup_on_save is 1). WORK_OK, or WORK_FAILED after message 13.
int write_back(int with_backup);

// The save command (mode 8).
void save_document();

// The open command (mode 7): 1 when no name was typed, 0 when editing goes
// on, -1 when the new document was refused (the program must end).
int open_document();

// The page count into the header of the document held.
void update_work_page_count();

// 1 when the document held differs from the document file, 0 when they
// are equal, -1 when there is no document file.
int16_t compare_with_document();

// Opens a document by name: for reading, or created empty when it does not
// exist yet (an existing file that cannot be read is never created anew).
FILE* open_or_create(const char* name, int create);
