// The resume log and the backup copy (see log_backup.h).
#include "editor/files/log_backup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "editor/display/messages.h"
#include "editor/files/file_copy.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "platform/console_out.h"
#include "platform/file.h"
#include "platform/file_replace.h"

namespace {
constexpr int LOG_LINE_CAP = 512;

// The log could not be written: its name and the system's reason (errno).
int log_failed(const char* name) {
  int error = errno != 0 ? errno : EIO;
  char shown[2 * NAME_CAP];
  show_formatted(MSG_LOG_FAILED, console_name_text(name, shown, sizeof shown), std::strerror(error));
  return -1;
}
}  // namespace

int read_log() {
  char name[NAME_CAP];
  if (build_name(name, NAME_CAP, prog_base, "log") != 0) return 1;
  FILE* f = dos_fopen(name, "rt");
  if (f == nullptr) return 1;
  char line[LOG_LINE_CAP];
  if (std::fgets(line, sizeof line, f) == nullptr) line[0] = '\0';
  std::fclose(f);
  return parse_log_line(line);
}

int parse_log_line(char* line) {
  // The position follows the last ";"; a line without one is no log of ours.
  char* semi = std::strrchr(line, ';');
  if (semi == nullptr) return 1;
  *semi = '\0';
  int32_t position = read_decimal(semi + 1);
  int16_t ro = 0;
  char* mark = std::strstr(line, " -r");
  if (mark) {
    *mark = '\0';
    ro = 1;
  }
  if (set_text(document_name, NAME_CAP, line) != 0) {
    show_message(MSG_FILE_FAILED);
    return 1;
  }
  if (ro) read_only = 1;
  resume_position = position;
  return 0;
}

int write_log() {
  char name[NAME_CAP];
  if (build_name(name, NAME_CAP, prog_base, "log") != 0) {
    errno = ENAMETOOLONG;
    return log_failed(prog_base);
  }
  // Binary, with the CR LF a DOS text file has, written beside the old log
  // and renamed over it once whole (platform/file_replace), so that a full
  // disk or a crash half-way leaves the earlier log as it was.
  FileReplacement r;
  if (replace_begin(name, 0, nullptr, &r) != REPLACE_OK) return log_failed(name);
  int ok = std::fprintf(r.out, "%s", document_name) >= 0;
  if (ok && read_only == 1) ok = std::fprintf(r.out, " -r") >= 0;
  if (ok) ok = std::fprintf(r.out, ";%ld\r\n", static_cast<long>(resume_position)) >= 0;
  if (!ok) {
    int error = errno;
    replace_abandon(&r);
    errno = error;
    return log_failed(name);
  }
  if (replace_commit(&r) != REPLACE_OK) return log_failed(name);
  return 0;
}

int backup_name(const char* document, char* out, int cap) {
  const char* slash = std::strrchr(document, '/');
  const char* file_name = slash ? slash + 1 : document;
  const char* dot = std::strrchr(file_name, '.');
  if (dot == nullptr) return -1;
  size_t keep = static_cast<size_t>(dot - document);
  if (cap <= 0 || keep + 5 > static_cast<size_t>(cap)) return -1;
  std::memcpy(out, document, keep);
  std::memcpy(out + keep, ".bak", 5);
  return 0;
}

void make_backup() {
  if (read_only == 1 || settings.backup_on_save == 0 || doc_file == nullptr) return;
  char name[NAME_CAP];
  if (backup_name(document_name, name, NAME_CAP) != 0) return;
  // A document that is itself named ".bak" would be emptied by its own backup.
  if (file_same(name, document_name)) return;
  // Written beside the old backup and renamed over it once whole, with the
  // document's permissions, owner and group.
  FileReplacement r;
  if (replace_begin(name, 0, document_name, &r) != REPLACE_OK) return;
  if (copy_file(doc_file, r.out) != FILE_COPY_OK) {
    replace_abandon(&r);
    return;
  }
  if (replace_commit(&r) != REPLACE_OK) return;
  // The backup carries the document's date and time (when they can be read).
  FileTime when;
  if (file_get_time(document_name, &when) == FILE_OK) (void)file_set_time(name, &when);
}
