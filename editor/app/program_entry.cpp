// The editor's entry (see program_entry.h).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "editor/app/config_reader.h"
#include "editor/app/mode_loop.h"
#include "editor/app/program_entry.h"
#include "editor/app/working_copy.h"
#include "editor/device/device_keys.h"
#include "editor/display/kanji_dictionary.h"
#include "editor/display/line_display.h"
#include "editor/display/messages.h"
#include "editor/display/terminal_check.h"
#include "editor/document/edit_screen.h"
#include "editor/document/position.h"
#include "editor/files/log_backup.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/console_in.h"
#include "platform/console_out.h"
#include "platform/console_terminal.h"
#include "platform/file.h"
#include "platform/file_access.h"
#include "platform/file_private.h"
#include "platform/program_path.h"

namespace {

// Why the working copy's journal could not be opened (errno), for the
// start-up's message.
int journal_errno = 0;

// Reads a whole file into area (capacity cap, content at most cap - 1 bytes
// and a zero byte). The length read, or -1 when the file is longer.
int read_area(FILE* f, unsigned char* area, int cap) {
  size_t n = std::fread(area, 1, static_cast<size_t>(cap), f);
  if (n >= static_cast<size_t>(cap) || std::ferror(f)) return -1;
  area[n] = 0;
  return static_cast<int>(n);
}

bool argument_is(const char* arg, const char* a, const char* b) {
  return same_text_ignoring_case(arg, a) || same_text_ignoring_case(arg, b);
}

// A start-up failure: message 13 and the mode ends.
int fail() {
  show_message(MSG_FILE_FAILED);
  ProgramMode = MODE_END;
  return -1;
}

// A start-up failure on a file: its name and the system's reason (errno at
// the call, or reason when given), then message 13.
int fail_on(const char* file, const char* reason = nullptr) {
  char why[256];
  std::snprintf(why, sizeof why, "%s", reason != nullptr ? reason : std::strerror(errno));
  char shown[2 * NAME_CAP];
  show_formatted(MSG_FILE_REASON, console_name_text(file, shown, sizeof shown), why);
  return fail();
}

// Opens prefix + suffix with mode; a failure names the file.
FILE* open_named_or_fail(const char* prefix, const char* suffix, const char* mode, int* failed) {
  char name[NAME_CAP];
  if (build_name(name, NAME_CAP, prefix, suffix) != 0) {
    *failed = fail();
    return nullptr;
  }
  FILE* f = dos_fopen(name, mode);
  if (f == nullptr) *failed = fail_on(name);
  return f;
}

// Opens the editor's own file prefix + suffix (the working copy, the
// scratch file) with platform/file_private: never through a link, and with
// the document's permissions; a failure names the file.
FILE* open_private_or_fail(const char* prefix, const char* suffix, int how, int* failed) {
  char name[NAME_CAP];
  if (build_name(name, NAME_CAP, prefix, suffix) != 0) {
    *failed = fail();
    return nullptr;
  }
  FILE* f = private_open(name, how, document_name);
  if (f == nullptr) *failed = fail_on(name);
  return f;
}

// A name that is there but no file (a folder, a device) is no document.
bool names_no_file(const char* name) { return file_exists(name) && !file_is_regular(name); }

// The text of message 178, for fail_on.
const char* not_a_file_reason(char* out, int cap) {
  std::snprintf(out, static_cast<size_t>(cap), "%s", get_message(MSG_NOT_A_FILE));
  return out;
}

// Steps 4 to 19 of the start-up; -1 when it failed (the message shown, or
// a check refused the document with its own message).
int start_up(int argc, char** argv) {
  char name[NAME_CAP];
  if (build_name(name, NAME_CAP, prog_base, "kgs") != 0) return fail();
  if (open_device_messages(name) != 0) return fail_on(name);
  show_message(MSG_START_FIRST_LINE);
  show_message(MSG_START_SECOND_LINE);
  check_terminal_at_start();

  int failed = 0;
  FILE* cells = open_named_or_fail(prog_base, "dic", "rb", &failed);
  FILE* keys = cells ? open_named_or_fail(prog_dir, "zodikey.dic", "rb", &failed) : nullptr;
  int loaded = cells && keys ? load_dictionaries(cells, keys) : -1;
  if (cells) std::fclose(cells);
  if (keys) std::fclose(keys);
  if (failed) return failed;
  if (loaded != 0) return fail();

  kanji_file = open_named_or_fail(prog_dir, "zodikan.dic", "rb", &failed);
  if (kanji_file == nullptr) return failed;
  if (load_kanji_dictionary(kanji_file) != KANJI_DICT_OK) return fail();

  load_config(CONFIG_FILE);

  if (argc >= 3 && argument_is(argv[2], "/R", "-R")) read_only = 1;
  bool slash_t = argc >= 3 && argument_is(argv[2], "/T", "-T");
  int have_log = 0;
  if (argc >= 2) {
    if (std::strcmp(argv[1], ".") != 0) {
      if (set_text(document_name, NAME_CAP, argv[1]) != 0) return fail();
    } else if (read_log() == 0) {
      have_log = 1;
      if (slash_t) keep_work = 1;
      load_config(CONFIG_LOG);
    } else if (slash_t) {
      // Without a log the working copy's journal says whose it is; the
      // working copy is never thrown away for the default document.
      keep_work = 1;
    }
  }
  if (keep_work) {
    if (work_journal.file.fd < 0) {
      errno = journal_errno;
      return build_name(name, NAME_CAP, prog_base, "jnl") == 0 ? fail_on(name) : fail();
    }
    int resumed = resume_working_copy(have_log, resume_position);
    if (resumed == WORK_REFUSED) {
      ProgramMode = MODE_END;
      return -1;
    }
    if (resumed == WORK_MISSING && !have_log) {
      keep_work = 0;  // nothing to resume: the document starts as without "/T"
    } else if (resumed != WORK_OK) {
      return fail();
    }
  }
  if (document_name[0] == '\0' && build_name(document_name, NAME_CAP, prog_base, "zdi") != 0) return fail();

  char reason[256];
  if (names_no_file(document_name)) return fail_on(document_name, not_a_file_reason(reason, sizeof reason));
  doc_file = open_or_create(document_name, 1);
  if (doc_file == nullptr) return fail_on(document_name);
  // A document that could never be saved is only read: no edit is taken
  // that would be lost.
  if (!read_only && !file_may_replace(document_name)) {
    read_only = 1;
    show_message(MSG_READ_ONLY_FORCED);
  }
  if (!keep_work && load_document(doc_file) != WORK_OK) {
    ProgramMode = MODE_END;
    return -1;
  }
  if (check_work_header() != WORK_OK) return -1;
  // A new document gets its header at once. Should that fail (message 13
  // has said so), editing goes on: the working copy has the header, and the
  // document gets it with the first save.
  if (!keep_work && file_length(doc_file) == 0) (void)write_back(0);
  char shown[2 * NAME_CAP];
  show_formatted(MSG_DOCUMENT_OPENED, console_name_text(document_name, shown, sizeof shown));
  show_message(read_only ? MSG_OPENED_READ_ONLY : MSG_OPENED_WRITABLE);
  if (check_work_body() != WORK_OK) return -1;
  // The working copy on disk: written from the document, or, resumed, written
  // whole again with its journal started afresh.
  if (keep_work && work.journal != nullptr) {
    if (fold_working_copy() != 0) show_message(MSG_WRITE_FAILED);
  } else if (work_journal.file.fd < 0) {
    errno = journal_errno;
    return build_name(name, NAME_CAP, prog_base, "jnl") == 0 ? fail_on(name) : fail();
  } else if (start_working_copy() != WORK_OK) {
    return fail();
  }
  if (!keep_work) locate_offset(resume_position);

  scratch_file = open_private_or_fail(prog_base, "tmp", PRIVATE_FRESH, &failed);
  if (scratch_file == nullptr) return failed;
  return 0;
}

// The end-of-editing question. 1: shut down; 0: back to the mode loop.
int end_of_editing() {
  resume_position = resume_offset();
  update_work_page_count();
  show_message(MSG_EDITING_ENDS);
  if (read_only) return 1;
  if (compare_with_document() != 1) return 1;
  device_message(DEVMSG_SAVE_ASK);
  show_message(MSG_END_ASK);
  uint8_t key = get_any_key();
  if (key == CHAR_CR) {
    if (write_back(1) != WORK_OK) {
      // Nothing was written: the document and the working copy are as they
      // were, and editing goes on so that the work is not lost.
      wait_seconds(1);
      ProgramMode = MODE_EDIT;
      return 0;
    }
    device_message(DEVMSG_SAVED);
    show_message(MSG_SAVED);
    wait_seconds(1);
    return 1;
  }
  if (key == CHAR_ESC) {
    show_message(MSG_CHANGES_DROPPED);
    return 1;
  }
  ProgramMode = MODE_EDIT;
  return 0;
}

void close_file(FILE** f) {
  if (*f) std::fclose(*f);
  *f = nullptr;
}

// The shutdown, in its fixed order. 0 when it did all it had to.
int shut_down() {
  if (settings.device_on) {
    cursor_col = 0;
    line_buffer[0] = '\0';
    show_line(3, 0);
    device_message(DEVMSG_END);
    wait_seconds(1);
    device_close();
  }
  show_message(MSG_ENDED);
  if (scratch_file) {
    close_file(&scratch_file);
    char name[NAME_CAP];
    if (build_name(name, NAME_CAP, prog_base, "tmp") == 0) file_delete(name);
  }
  int rc = 0;
  // A log that could not be written is a failure the exit status tells.
  if (settings.keep_log == 1 && write_log() != 0) rc = -1;
  // The working copy is left whole on disk: what "zodi . /T" resumes, and
  // what any reader of it finds. Should that fail, its journal keeps the
  // edits for the resume.
  (void)fold_working_copy_at_end();
  close_working_copy();
  flush_keyboard(0);
  close_file(&kanji_file);
  close_file(&doc_file);
  close_messages();
  console_flush();
  return rc;
}

}  // namespace

int run_editor(int argc, char** argv) {
  reset_position();
  // While it waits for a key the editor forces its journal to the disk and
  // folds it into the working copy when that is due.
  set_idle_hook(idle_for_journal);
  console_in_open();
  // Echo of typed lines: whatever the program printed goes out first.
  console_set_echo(console_write_raw);
  terminal_start();
  if (program_base(prog_base, NAME_CAP) != 0 || program_dir(prog_dir, NAME_CAP) != 0) {
    std::fprintf(stderr, "zodi: the program's path is too long\n");
    return EXIT_NOT_DONE;
  }
  char name[NAME_CAP];
  if (build_name(name, NAME_CAP, prog_base, "msg") != 0 || open_catalogue(name) != 0) {
    // Without the catalogue there is no text to show but this.
    std::fprintf(stderr, "zodi: cannot open the message catalogue %smsg: %s\n", prog_base, std::strerror(errno));
    return EXIT_NOT_DONE;
  }
  if (argc >= 2 && std::strcmp(argv[1], "/?") == 0) {
    show_help();
    close_messages();
    console_flush();
    return 0;
  }
  // Taken before any file is touched. A folder where the working copy cannot
  // be made goes on without it and fails where the working copy is opened.
  int opened = open_working_copy();
  if (opened == WORK_FAILED) journal_errno = errno;
  if (opened == WORK_REFUSED) {
    // Another editor runs on this kit: leave everything to it.
    show_message(MSG_FILE_FAILED);
    show_message(MSG_ENDED);
    close_messages();
    console_flush();
    return EXIT_NOT_DONE;
  }
  int status = EXIT_DONE;
  if (start_up(argc, argv) == 0) {
    for (;;) {
      if (mode_loop() == LOOP_ABORTED) break;
      if (end_of_editing()) break;
    }
  } else {
    status = EXIT_NOT_DONE;
  }
  if (shut_down() != 0 || document_save_failed()) status = EXIT_NOT_DONE;
  return status;
}

int load_dictionaries(FILE* cell_file, FILE* key_file) {
  cell_dictionary_length = read_area(cell_file, cell_dictionary, CELL_DICT_AREA);
  key_dictionary_length = read_area(key_file, key_dictionary, KEY_DICT_AREA_EDITOR);
  return cell_dictionary_length < 0 || key_dictionary_length < 0 ? -1 : 0;
}
