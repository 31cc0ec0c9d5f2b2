// The crash-proof working copy: the working copy file (a DocumentFile, what
// "zodi . /T" resumes) plus an append-only journal of the edits made since
// it was last written whole.
//
// Journal records, each one write at the journal's end:
//   magic "ZDJR", type, generation, payload length, payload, then an XXH3
//   check of everything before it. A record that is cut short, fails its
//   check or carries another generation ends the journal: a torn last
//   record is dropped, and bytes left from an older journal never count.
//   BEGIN    the journal's generation, the working copy it applies to
//            (length and XXH3 of its bytes) and the document it belongs to
//            (name, and size and time of change when loaded);
//   REPLACE  bytes [from, to) of the working copy replaced by new bytes, and
//            where the cursor stood after it;
//   DOCUMENT the document's size and time after a save;
//   FOLD     the length and XXH3 of the new working copy about to be renamed
//            over the old one.
// A fold writes the document whole beside the working copy, forces it to
// the disk, appends FOLD, renames it over the working copy, then starts the
// journal again (a new BEGIN written over the start of the file, the rest
// cut off). So at every instant the pair (working copy, journal) says the
// document exactly: the working copy is the BEGIN's and the records apply,
// or it is the FOLD's and they are already in it. A resume of anything else
// is refused; it never guesses.
//
// The journal is never renamed: its lock (taken at open, held for the run)
// is what keeps a second editor off the kit, across every fold.
//
// State: one EditJournal record per run (the editor's). Invariants:
//   - length is the end of the last whole record; nothing follows it;
//   - while broken is set (an append or a fold failed: a full disk) no
//     record is appended, since one would follow a missing one; the next
//     fold that succeeds clears it;
//   - no record is forced to the disk while work_unforced is set: the
//     working copy it applies to is forced first.
// Calls: platform/durable_file, the body (body_text) for writing it whole,
// xxHash.
#pragma once

#include <cstdint>

#include "common/result_codes.h"
#include "editor/document/body_text.h"
#include "platform/durable_file.h"

constexpr int JOURNAL_NAME_CAP = 1024;
constexpr int JOURNAL_HEADER_SIZE = 64;  // the working copy's header, written before its body

// Result codes: JOURNAL_* in the one list (common/result_codes.h).

// The document a working copy belongs to.
struct DocumentIdentity {
  char name[JOURNAL_NAME_CAP];
  int64_t size;      // -1: the document did not exist
  int64_t mtime_ns;
};

struct EditJournal {
  DurableFile file;               // the journal, locked
  char work_path[JOURNAL_NAME_CAP];
  int mode;                       // permission bits of the files made (the document's)
  uint64_t generation;
  int64_t length;                 // end of the last whole record
  int broken;                     // see the invariants above
  int unsynced;                   // records appended since the last sync
  int64_t records;                // records since the last BEGIN
  int begun;                      // the journal on disk starts with this run's BEGIN
  int work_unforced;              // the working copy (a copy of the document just loaded) and
                                  // the BEGIN are not yet forced to the disk; see journal_start
  int clean;                      // the working copy with its records is exactly the document on
                                  // the disk (just loaded, or written whole since the last edit)
  DocumentIdentity identity;      // the latest one recorded
};

void journal_reset(EditJournal* j);

// Opens (or creates, with mode) the journal at journal_path and takes its
// lock; work_path names the working copy it keeps. JOURNAL_OK,
// JOURNAL_BUSY, JOURNAL_REFUSED or JOURNAL_FAILED.
[[nodiscard]] int journal_open(EditJournal* j, const char* journal_path, const char* work_path, int mode);
void journal_close(EditJournal* j);

// A new working copy for a document just loaded: the journal is started
// (BEGIN with the identity), then the working copy written whole and put in
// place. JOURNAL_OK or JOURNAL_FAILED (the journal then says a working copy
// that is not there, which a resume refuses). Nothing is forced to the disk
// yet: the document the copy is made from is there already, so a power cut
// before the next sync loses no work; journal_sync and journal_fold force
// the working copy and the BEGIN before any record that depends on them.
[[nodiscard]] int journal_start(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body,
                                const DocumentIdentity* identity);

// Records an edit of the working copy (offsets from the file's start;
// cursor is the offset the cursor stood at after it). JOURNAL_OK, or
// JOURNAL_FAILED with the journal broken.
[[nodiscard]] int journal_replace(EditJournal* j, int64_t from, int64_t to, const char* bytes, int64_t n,
                                  int64_t cursor);
// Records the document's identity after it was written; whole is 1 when
// it now holds exactly the working copy's document, safely on the disk.
[[nodiscard]] int journal_identity(EditJournal* j, const DocumentIdentity* identity, int whole);
// Forces the records appended so far to the disk.
[[nodiscard]] int journal_sync(EditJournal* j);
// Writes the working copy whole from the document in memory and starts the
// journal again. JOURNAL_OK; JOURNAL_FAILED leaves the working copy and the
// journal saying what they said (the journal broken if it was). A journal
// whose start could not be written is started again instead (a fold
// behind a start of another document's would name the wrong one).
[[nodiscard]] int journal_fold(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body);
// The fold at the end of editing: journal_fold, but when the document on
// the disk holds exactly what the working copy and its records do (saved
// whole since the last edit) nothing is forced, as at a start (the
// document is the safe copy of the same bytes).
[[nodiscard]] int journal_fold_at_end(EditJournal* j, const char header[JOURNAL_HEADER_SIZE], const BodyText* body);
// Journal bytes that make a fold worth its cost for a document of size bytes.
int journal_wants_fold(const EditJournal* j, int64_t size);

// What a resume found.
enum : int {
  RESUME_PLAIN = 0,     // no journal (an empty one): the working copy alone, of no known document
  RESUME_JOURNAL = 1,   // the working copy with the journal's records, of the journal's document
  RESUME_MISSING = 2,   // there is no working copy
  RESUME_FOREIGN = 3,   // the working copy is not the one the journal belongs to
  RESUME_UNKNOWN = 4,   // the journal holds no start record: whose working copy it is is unknown
};

// Where a resume hands the bytes.
struct JournalReplay {
  // The working copy's bytes, in order, in pieces; nonzero stops the resume.
  int (*load)(void* ctx, const char* bytes, int64_t n);
  // One recorded edit; nonzero stops the replay (the record and those after
  // it are taken as never written).
  int (*apply)(void* ctx, int64_t from, int64_t to, const char* bytes, int64_t n, int64_t cursor);
  void* ctx;
};

struct ResumeResult {
  int kind;            // RESUME_*
  int has_identity;    // identity holds the document (RESUME_JOURNAL, RESUME_FOREIGN)
  DocumentIdentity identity;
  int64_t records;     // edits replayed
  int64_t cursor;      // where the cursor stood after the last one; -1 when none
};

// Reads the working copy and the journal and hands them on; nothing on
// disk is changed. JOURNAL_OK (see out->kind), JOURNAL_FAILED (a read
// failed), JOURNAL_NO_MEMORY, or what load returned.
[[nodiscard]] int journal_resume(EditJournal* j, const JournalReplay* replay, ResumeResult* out);
