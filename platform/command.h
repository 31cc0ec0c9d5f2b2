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
// Calls: POSIX, platform/console_in (suspend, resume), platform/console_out,
// platform/file and platform/file_replace (the copy).
#pragma once

#include "common/result_codes.h"

// Result codes: COMMAND_* in the one list (common/result_codes.h).

// Runs line through the command interpreter and waits for it.
int command_run(const char* line);

// COPY source destination: destination is a file name, or a folder that
// receives the file under its own name. Prints what DOS prints.
int command_copy(const char* source, const char* destination);

// DIR name: lists the file (or the files that a name with * and ? matches,
// or a folder's files) with sizes and dates, and a count.
int command_dir(const char* name);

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
