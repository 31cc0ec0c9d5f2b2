// The document and its working copy (see working_copy.h).
#include "editor/app/working_copy.h"

#include <cstdlib>
#include <cstring>

#include "common/document_file.h"
#include "editor/display/messages.h"
#include "editor/document/edit_screen.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/files/log_backup.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/console_out.h"
#include "platform/durable_file.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/memory_stream.h"

namespace {

constexpr int64_t READ_BLOCK = 1 << 20;
constexpr int HEADER_LINE_CAP = DOC_HEADER_LINE_CAP;

// What the last load found: the first byte a body may not hold (-1: none)
// and how many header bytes the document had (0: a new, empty document).
int refused_byte = -1;
int64_t header_length = 0;

// The mode ends (a check refused the document).
void refuse() { ProgramMode = MODE_END; }

int write_piece(const char* p, int64_t n, void* ctx) {
  return std::fwrite(p, 1, static_cast<size_t>(n), static_cast<FILE*>(ctx)) == static_cast<size_t>(n) ? 0 : 1;
}

// The document as it is on disk now: its resolved name, size and time.
bool identity_of(const char* name, DocumentIdentity* id) {
  if (file_resolve(name, id->name, JOURNAL_NAME_CAP) != REPLACE_OK) return false;
  DurableStamp stamp;
  if (durable_stamp(id->name, &stamp) != DURABLE_OK) {
    id->size = -1;
    id->mtime_ns = 0;
    return true;
  }
  id->size = stamp.size;
  id->mtime_ns = stamp.mtime_ns;
  return true;
}

// The journal learns what the document is after it was written (whole: it
// holds the store's bytes, safely on the disk).
void note_document_written(int whole) {
  DocumentIdentity id;
  if (work.journal != nullptr && identity_of(document_name, &id)) (void)journal_identity(work.journal, &id, whole);
}

// The document was rewritten in place, failed half-way, and could not be
// put back: the user must know where its old content is (the work is in
// the working copy). Row 23, above the failure's own message; the file is
// beside the document, so its own name says where.
void say_where_the_old_document_is(const char* kept) {
  const char* slash = std::strrchr(kept, '/');
  char shown[2 * NAME_CAP];
  // Copied out: showing MSG_FILE_REASON reads it into the same buffer.
  char reason[CATALOGUE_LINE_CAP + 1];
  std::snprintf(reason, sizeof reason, "%s", get_message(MSG_OLD_CONTENT_KEPT));
  show_formatted(MSG_FILE_REASON, console_name_text(slash ? slash + 1 : kept, shown, sizeof shown), reason);
}

// Writes the document held over the document safely (platform/file_replace:
// beside and renamed, or in place after a safety copy where a rename would
// lose the document's owner or hard links), then opens the document again
// for reading and writing. On any failure the document is untouched.
int replace_document() {
  // A document reached through a link stays a link to the new content.
  FileReplacement r;
  if (replace_begin(document_name, REPLACE_THROUGH_LINK | REPLACE_KEEP_IDENTITY, nullptr, &r) != REPLACE_OK) {
    return WORK_FAILED;
  }
  if (store_visit(&work, 0, store_length(&work), write_piece, r.out) != 0) {
    replace_abandon(&r);
    return WORK_FAILED;
  }
  int rc = replace_commit(&r) == REPLACE_OK ? WORK_OK : WORK_FAILED;
  if (r.kept[0] != '\0') say_where_the_old_document_is(r.kept);
  if (!r.placed) return WORK_FAILED;
  FILE* reopened = dos_fopen(document_name, "r+b");
  if (reopened == nullptr) reopened = dos_fopen(document_name, "rb");
  if (reopened != nullptr) {
    if (doc_file) std::fclose(doc_file);
    doc_file = reopened;
  }
  note_document_written(rc == WORK_OK);
  return rc;
}

// 1 when the document file (document_name) holds exactly the bytes of the
// document in the store.
bool document_holds_working_copy() {
  FILE* f = dos_fopen(document_name, "rb");
  if (f == nullptr) return false;
  FILE* keep = doc_file;
  doc_file = f;
  bool same = compare_with_document() == 0;
  doc_file = keep;
  std::fclose(f);
  return same;
}

// A header of 62 characters whose line end the file cut short gets it, so
// that the body starts at 64 as the format says.
void complete_short_header() {
  if (header_length >= STORE_HEADER_SIZE) return;
  char header[STORE_HEADER_SIZE];
  std::memcpy(header, work.header, STORE_HEADER_SIZE);
  for (int64_t i = header_length; i < STORE_HEADER_SIZE; ++i) header[i] = i == 62 ? '\r' : '\n';
  store_set_header(&work, header);
}

}  // namespace

int open_working_copy() {
  char journal[NAME_CAP];
  char copy[NAME_CAP];
  if (build_name(journal, NAME_CAP, prog_base, "jnl") != 0 || build_name(copy, NAME_CAP, prog_base, "zdj") != 0) {
    return WORK_FAILED;
  }
  int rc = journal_open(&work_journal, journal, copy, 0600);
  if (rc == JOURNAL_BUSY) return WORK_REFUSED;
  return rc == JOURNAL_OK ? WORK_OK : WORK_FAILED;
}

void close_working_copy() {
  work.journal = nullptr;
  journal_close(&work_journal);
}

int load_document(FILE* document) {
  refused_byte = -1;
  header_length = 0;
  StoreLoad load;
  store_load_begin(&work, &load);
  char* block = static_cast<char*>(std::malloc(READ_BLOCK));
  int rc = block != nullptr ? STORE_OK : STORE_NO_MEMORY;
  std::rewind(document);
  while (rc == STORE_OK) {
    size_t n = std::fread(block, 1, READ_BLOCK, document);
    if (n == 0) break;
    rc = store_load_bytes(&load, block, static_cast<int64_t>(n));
  }
  std::free(block);
  bool unreadable = std::ferror(document) != 0;
  // A body byte no body may hold stops the reading there: the rest (a
  // sparse file of 2 GB, say) is never read, and the check reports it.
  if (rc == STORE_REFUSED) refused_byte = load.refused_byte;
  int end = store_load_end(&load, settings.lines_per_page, &header_length);
  if (rc == STORE_TOO_BIG || rc == STORE_NO_MEMORY || end != STORE_OK) {
    show_message(MSG_DOCUMENT_TOO_LARGE);
    return WORK_FAILED;
  }
  if (unreadable) {
    show_message(MSG_FILE_FAILED);
    return WORK_FAILED;
  }
  publish_position();
  return WORK_OK;
}

int check_work_header() {
  HeaderCheck hc;
  int rc = DOC_REFUSED;
  if (header_length == 0) {
    // A new, empty document gets a fresh header.
    DocumentHeader h;
    std::memset(h.label, ' ', sizeof h.label);
    h.page_count = 1;
    h.cells_per_line = settings.cells_per_line;
    h.lines_per_page = settings.lines_per_page;
    char header[DOC_HEADER_SIZE];
    rc = format_header(&h, header);
    if (rc == DOC_OK) {
      store_set_header(&work, header);
      hc.cells_per_line = h.cells_per_line;
      hc.lines_per_page = h.lines_per_page;
    }
  } else {
    // The check reads the first line as a file reader would: from the
    // document's bytes, at most a header line's worth.
    char first[HEADER_LINE_CAP];
    int64_t n = header_length < STORE_HEADER_SIZE ? header_length : store_length(&work);
    if (n > HEADER_LINE_CAP) n = HEADER_LINE_CAP;
    (void)store_read(&work, 0, first, n);
    FILE* f = memory_stream(first, static_cast<size_t>(n));
    rc = f != nullptr ? check_header(f, settings.cells_per_line, settings.lines_per_page, &hc) : DOC_IO_ERROR;
    if (f != nullptr) std::fclose(f);
    if (rc == DOC_OK) complete_short_header();
  }
  if (rc != DOC_OK) {
    show_message(MSG_BAD_HEADER);
    refuse();
    return WORK_REFUSED;
  }
  settings.cells_per_line = static_cast<int16_t>(hc.cells_per_line);
  settings.lines_per_page = static_cast<int16_t>(hc.lines_per_page);
  if (store_set_lines_per_page(&work, hc.lines_per_page) != STORE_OK) {
    show_message(MSG_DOCUMENT_TOO_LARGE);
    refuse();
    return WORK_REFUSED;
  }
  publish_position();
  return WORK_OK;
}

int check_work_body() {
  if (refused_byte < 0) return WORK_OK;
  show_formatted(MSG_BAD_BODY_BYTE, refused_byte);
  refuse();
  return WORK_REFUSED;
}

int start_working_copy() {
  DocumentIdentity id;
  if (work_journal.file.fd < 0 || !identity_of(document_name, &id)) {
    show_message(MSG_FILE_FAILED);
    return WORK_FAILED;
  }
  // The working copy takes the document's permissions (a new document's:
  // the owner's alone).
  DurableStamp stamp;
  work_journal.mode = durable_stamp(id.name, &stamp) == DURABLE_OK ? stamp.mode & 0777 : 0600;
  work.journal = &work_journal;
  work.unlogged = 0;
  if (journal_start(&work_journal, work.header, &work.body, &id) != JOURNAL_OK) {
    show_message(MSG_FILE_FAILED);
    return WORK_FAILED;
  }
  return WORK_OK;
}

int resume_working_copy(int have_log, int32_t resume_at) {
  refused_byte = -1;
  header_length = STORE_HEADER_SIZE;
  if (work_journal.file.fd < 0) {
    show_message(MSG_FILE_FAILED);
    return WORK_FAILED;
  }
  work.journal = &work_journal;
  StoreLoad load;
  ResumeResult found;
  int rc = store_resume(&work, &load, &found);
  // Until the working copy is known to be the document's, nothing is
  // written to it or to its journal.
  work.journal = nullptr;
  if (rc == STORE_REFUSED) {
    refused_byte = load.refused_byte;
    found.kind = have_log ? RESUME_PLAIN : RESUME_UNKNOWN;
  } else if (rc == STORE_TOO_BIG || rc == STORE_NO_MEMORY) {
    show_message(MSG_DOCUMENT_TOO_LARGE);
    return WORK_FAILED;
  } else if (rc != STORE_OK) {
    show_message(MSG_FILE_FAILED);
    return WORK_FAILED;
  } else if (found.kind == RESUME_MISSING) {
    return WORK_MISSING;
  }
  if (found.kind == RESUME_FOREIGN || found.kind == RESUME_UNKNOWN || (found.kind == RESUME_PLAIN && !have_log)) {
    show_message(MSG_RESUME_UNKNOWN);
    show_message(MSG_RESUME_REFUSED);
    return WORK_REFUSED;
  }
  if (found.kind == RESUME_JOURNAL) {
    DocumentIdentity now;
    if (have_log) {
      if (!identity_of(document_name, &now) || std::strcmp(now.name, found.identity.name) != 0) {
        show_formatted(MSG_RESUME_OTHER_DOCUMENT, found.identity.name);
        show_message(MSG_RESUME_REFUSED);
        return WORK_REFUSED;
      }
    } else if (set_text(document_name, NAME_CAP, found.identity.name) != 0 || !identity_of(document_name, &now)) {
      show_message(MSG_FILE_FAILED);
      return WORK_FAILED;
    }
    // A document written since (by another program, or replaced) would lose
    // that writing to a save of this working copy; one that holds exactly
    // what the working copy holds (a save the run could not note before it
    // ended) loses nothing.
    if ((now.size != found.identity.size || now.mtime_ns != found.identity.mtime_ns) &&
        !document_holds_working_copy()) {
      show_formatted(MSG_RESUME_DOCUMENT_CHANGED, document_name);
      show_message(MSG_RESUME_REFUSED);
      return WORK_REFUSED;
    }
    work.journal = &work_journal;
  }
  locate_offset(found.cursor >= 0 ? static_cast<int32_t>(found.cursor) : resume_at);
  return WORK_OK;
}

// 1 while the last save of the document the user asked for failed.
static int save_failed = 0;

int document_save_failed() { return save_failed; }

// replace_document, noting whether the save the user asked for was done.
static int save_as_asked() {
  int rc = replace_document();
  save_failed = rc != WORK_OK;
  return rc;
}

int write_back(int with_backup) {
  if (with_backup && settings.backup_on_save == 1) make_backup();
  if (save_as_asked() != WORK_OK) {
    show_message(MSG_FILE_FAILED);
    return WORK_FAILED;
  }
  return WORK_OK;
}

void save_document() {
  if (read_only) return;
  update_work_page_count();
  if (save_as_asked() != WORK_OK) {
    show_message(MSG_FILE_FAILED);
  } else {
    show_message(MSG_SAVED);
  }
  message_pending = 1;
}

FILE* open_or_create(const char* name, int create) {
  FILE* f = dos_fopen(name, "rb");
  if (f == nullptr && create && !file_exists(name)) f = dos_fopen(name, "w+b");
  return f;
}

int open_document() {
  static char line[2 * NAME_CAP];
  device_message(DEVMSG_OPEN_NAME);
  show_message(MSG_OPEN_ASK);
  int n = read_answer(line, sizeof line);
  if (n <= 0) return 1;
  char* option = std::strchr(line, ' ');
  if (option) *option++ = '\0';
  int16_t new_read_only = option && (same_text_ignoring_case(option, "-R") ||
                                     same_text_ignoring_case(option, "/R"));
  if (line[0] == '\0' || std::strlen(line) >= static_cast<size_t>(NAME_CAP)) {
    show_message(MSG_FILE_FAILED);
    return 0;
  }
  // The trial open: the old document stays in use until the new one is open.
  FILE* next = open_or_create(line, 1);
  if (next == nullptr) {
    show_message(MSG_FILE_FAILED);
    return 0;
  }
  if (set_text(document_name, NAME_CAP, line) != 0) {
    std::fclose(next);
    show_message(MSG_FILE_FAILED);
    return 0;
  }
  read_only = new_read_only;
  if (doc_file) std::fclose(doc_file);
  doc_file = next;
  // The changes to the document that was open are given up, and so is their
  // history; the working copy on disk keeps them until the new one is made.
  end_change_history();
  EditJournal* journal = work.journal;
  work.journal = nullptr;
  if (load_document(doc_file) != WORK_OK) return -1;
  if (check_work_header() != WORK_OK) return -1;
  show_formatted(MSG_DOCUMENT_OPENED, document_name);
  show_message(read_only ? MSG_OPENED_READ_ONLY : MSG_OPENED_WRITABLE);
  if (check_work_body() != WORK_OK) return -1;
  work.journal = journal;
  if (journal != nullptr && start_working_copy() != WORK_OK) {
    // Editing goes on; the working copy is written whole at the next pause.
    work.journal = journal;
    work.unlogged = 1;
  }
  go_line(BODY_START, 0);
  clear_lines(3, 22);
  return 0;
}

void update_work_page_count() {
  (void)store_update_page_count(&work);
  publish_position();
}

int16_t compare_with_document() {
  if (doc_file == nullptr) return -1;
  std::fflush(doc_file);
  if (file_length(doc_file) != store_length(&work)) return 1;
  static char theirs[65536];
  static char ours[65536];
  long keep = std::ftell(doc_file);
  std::rewind(doc_file);
  int16_t result = 0;
  for (int64_t at = 0; result == 0;) {
    size_t n = std::fread(theirs, 1, sizeof theirs, doc_file);
    if (n == 0) break;
    if (store_read(&work, at, ours, static_cast<int64_t>(n)) != static_cast<int64_t>(n) ||
        std::memcmp(ours, theirs, n) != 0) {
      result = 1;
    }
    at += static_cast<int64_t>(n);
  }
  std::fseek(doc_file, keep, SEEK_SET);
  return result;
}
