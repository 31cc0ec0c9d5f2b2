// The command interpreter: a command line runs through $COMSPEC -c (or
// /bin/sh -c without COMSPEC) and the caller waits for it. The two DOS
// built-ins the editor issues, COPY and DIR, are carried out here without a
// shell, so that a file name (the document's, or one the user typed) is only
// ever a name, never shell text.
//
// Also finds and runs a batch file the way COMMAND.COM did.
//
// State: none. Invariants: the terminal is out of raw mode while another
// program runs, and back in it afterwards.
// Calls: POSIX, platform/console_in (suspend, resume), platform/console_out
// (flushed before another program runs), platform/file and
// platform/file_replace (the copy).
#pragma once

#include "common/result_codes.h"
#include "platform/file.h"

// Result codes: COMMAND_* in the one list (common/result_codes.h).

// Runs line through the command interpreter and waits for it.
int command_run(const char* line);

// What COPY wrote, for the caller to tell the user in its own words.
struct CopyOutcome {
  char destination[PLATFORM_PATH_CAP];  // the file written or refused (into a
                                        // folder: under the source's name)
  int error;                            // errno of a failure, else 0
};

// COPY source destination: destination is a file name (blanks around it
// are no part of it; empty is the current folder), or a folder that
// receives the file under its own name. The destination is replaced only
// by a whole copy. COMMAND_OK, COMMAND_SAME_FILE (nothing done) or
// COMMAND_FAILED (outcome->error says why; nothing changed). Prints nothing.
int command_copy(const char* source, const char* destination, CopyOutcome* outcome);

// One name that DIR lists.
struct DirEntry {
  const char* name;   // the name within its folder
  int is_folder;
  long long size;     // bytes (0 for a folder)
  char when[24];      // its last change, "YYYY-MM-DD HH:MM" in local time
};

// What DIR found in all.
struct DirSummary {
  char folder[PLATFORM_PATH_CAP];  // the folder listed, by its whole name when it has one
  long files;                      // files listed (folders are not counted)
  long long bytes;                 // their bytes
};

// DIR name: calls each for the file (or each file that a name with * and ?
// matches, or each name in a folder), in the folder's order. COMMAND_OK, or
// COMMAND_FAILED when no file was found. Prints nothing.
int command_dir(const char* name, void (*each)(const DirEntry* entry, void* context), void* context,
                DirSummary* summary);

// Runs a batch file as COMMAND.COM found and ran one: name in the current
// directory, else in the directories of PATH in their order, read by the
// interpreter as a script of its own (". path", the path quoted, so that it
// is never shell text and the file need not be executable). A name found
// nowhere is run as a command line, and the interpreter reports it.
// Results as command_run.
int command_run_script(const char* name);

// Quotes text for the interpreter: inside single quotes, each single quote
// as '\''. 0, or -1 when it does not fit in cap bytes with its NUL.
int command_quote(char* out, int cap, const char* text);
