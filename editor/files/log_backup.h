// The resume log and the backup copy. The log records, when keep_log is 1,
// the open document, its read-only state and the working-copy position at
// the end ("%slog": the name, " -r" when read-only, ";", the offset); a start
// with "." reads it back. The backup keeps the document as it was before the
// end-of-editing rewrite ("name.bak", with the document's date and time).
//
// State: none of its own; reads and sets document_name, read_only and
// resume_position (editor_state.h).
// Invariants: the log and the backup never touch the document; a backup
// whose name would be the document's own is not made.
// Calls: the shared editor state, configuration, messages (messages 13 and
// 201), the file copies (copy_file), platform/console_out (names as shown),
// platform/file, platform/file_replace.
#pragma once

// 0 when the log was read; 1 when it cannot be opened or holds no position
// (a line without ";"), in which case nothing changes.
int read_log();

// The log's first line (changed in place): sets document_name, read_only
// and resume_position as read_log does. 0, or 1 when it is no log line.
int parse_log_line(char* line);

// Writes the log line. 0, or -1 when it could not be written whole: the
// earlier log stays as it was and message 201 names the log and the reason.
[[nodiscard]] int write_log();

// The backup copy of the open document, when backup_on_save is 1 and the
// document is not read-only.
void make_backup();

// The backup name of a document name: its file name's last "." and the rest
// replaced by ".bak". -1 when the file name has no "." or it does not fit.
int backup_name(const char* document, char* out, int cap);
