// The working copy and the document (see working_copy.h).
#include "editor/app/working_copy.h"

#include <cstring>

#include "common/document_file.h"
#include "editor/display/messages.h"
#include "editor/document/position.h"
#include "editor/document/status_line.h"
#include "editor/files/file_copy.h"
#include "editor/files/log_backup.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/file.h"
#include "platform/file_replace.h"

namespace {

// Writes the working copy over the document safely (platform/file_replace:
// beside and renamed, or in place after a safety copy where a rename would
// lose the document's owner or hard links), then opens the document again
// for reading and writing. On any failure the document is untouched.
int replace_document() {
  // Lines still parked in the scratch file (an edit whose write failed) are
  // not in the working copy: it is not whole and must not replace anything.
  if (scratch_file != nullptr && file_length(scratch_file) > 0) return WORK_FAILED;
  // A document reached through a link stays a link to the new content.
  FileReplacement r;
  if (replace_begin(document_name, REPLACE_THROUGH_LINK | REPLACE_KEEP_IDENTITY, nullptr, &r) != REPLACE_OK) {
    return WORK_FAILED;
  }
  long keep = std::ftell(work_file);
  int rc = copy_file(work_file, r.out) == FILE_COPY_OK ? WORK_OK : WORK_FAILED;
  std::fseek(work_file, keep, SEEK_SET);
  if (rc != WORK_OK) {
    replace_abandon(&r);
    return WORK_FAILED;
  }
  rc = replace_commit(&r) == REPLACE_OK ? WORK_OK : WORK_FAILED;
  if (!r.placed) return WORK_FAILED;
  FILE* reopened = dos_fopen(document_name, "r+b");
  if (reopened == nullptr) reopened = dos_fopen(document_name, "rb");
  if (reopened != nullptr) {
    if (doc_file) std::fclose(doc_file);
    doc_file = reopened;
  }
  return rc;
}

// The refusal of a check: the mode ends and the working copy is closed.
void refuse_working_copy() {
  ProgramMode = MODE_END;
  if (work_file) std::fclose(work_file);
  work_file = nullptr;
}

}  // namespace

// 1 while the last save of the document the user asked for failed.
static int save_failed = 0;

int document_save_failed() { return save_failed; }

// Set while the working copy's page count could not be brought up to date:
// its header is then not saved as if it were right.
static int page_count_stale = 0;

// replace_document, noting whether the save the user asked for was done.
static int save_as_asked() {
  int rc = page_count_stale ? WORK_FAILED : replace_document();
  save_failed = rc != WORK_OK;
  return rc;
}

int write_back(int with_backup) {
  if (with_backup && settings.backup_on_save == 1 && !page_count_stale) make_backup();
  if (save_as_asked() != WORK_OK) {
    show_message(MSG_FILE_FAILED);
    return WORK_FAILED;
  }
  return WORK_OK;
}

void save_document() {
  if (read_only) return;
  long keep = std::ftell(work_file);
  (void)update_work_page_count();
  std::fseek(work_file, keep, SEEK_SET);
  if (save_as_asked() != WORK_OK) {
    show_message(MSG_FILE_FAILED);
  } else {
    show_message(MSG_SAVED);
  }
  std::fseek(work_file, keep, SEEK_SET);
  message_pending = 1;
}

FILE* open_or_create(const char* name, int create) {
  FILE* f = dos_fopen(name, "rb");
  if (f == nullptr && create && !file_exists(name)) f = dos_fopen(name, "w+b");
  return f;
}

int open_document() {
  static char line[2 * NAME_CAP];
  device_message(4);
  show_message(MSG_OPEN_ASK);
  int n = read_console_line(line, sizeof line);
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
  if (copy_file(doc_file, work_file) != FILE_COPY_OK) show_message(MSG_FILE_FAILED);
  std::rewind(work_file);
  if (check_work_header() != WORK_OK) return -1;
  show_formatted(MSG_DOCUMENT_OPENED, document_name);
  show_message(read_only ? MSG_OPENED_READ_ONLY : MSG_OPENED_WRITABLE);
  if (check_work_body() != WORK_OK) return -1;
  locate_offset(BODY_START);
  line_start = BODY_START;
  clear_lines(3, 22);
  return 0;
}

int check_work_header() {
  HeaderCheck hc;
  int rc = check_header(work_file, settings.cells_per_line, settings.lines_per_page, &hc);
  if (rc != DOC_OK) {
    show_message(MSG_BAD_HEADER);
    refuse_working_copy();
    return WORK_REFUSED;
  }
  settings.cells_per_line = static_cast<int16_t>(hc.cells_per_line);
  settings.lines_per_page = static_cast<int16_t>(hc.lines_per_page);
  std::fflush(work_file);
  return WORK_OK;
}

int check_work_body() {
  BodyCheck bc;
  if (check_body(work_file, &bc) != DOC_OK) {
    show_formatted(MSG_BAD_BODY_BYTE, bc.refused_byte);
    refuse_working_copy();
    return WORK_REFUSED;
  }
  return WORK_OK;
}

int update_work_page_count() {
  PageCountUpdate u;
  page_count_stale = update_page_count(work_file, settings.lines_per_page, &u) != DOC_OK;
  if (page_count_stale) return WORK_FAILED;
  page_no = static_cast<int16_t>(u.position.page);
  line_no = static_cast<int16_t>(u.position.line);
  cursor_col = static_cast<int16_t>(u.position.column_bytes / 2);
  return WORK_OK;
}
