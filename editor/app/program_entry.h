// The editor's entry: the start-up in its fixed order (file names from the
// program's own path, catalogue, "/?" help, device messages, dictionaries,
// kanji dictionary, configuration, command line and resume log, document,
// working copy, checks, resume position, scratch file), the mode loop, the
// end-of-editing question and the shutdown in its fixed order.
//
// State: none of its own beyond the shared editor state.
// Invariants: every path ends through the shutdown step (except "/?", which
// opened nothing but the catalogue); a start-up failure names the file and
// the system's reason, shows message 13 and never asks the end-of-editing
// question. The exit status says whether the editor did what it was asked:
// EXIT_NOT_DONE when it could not start, when a save of the document
// failed and none succeeded after it, or when the resume log it was to
// keep could not be written at the end.
// Calls: everything the start-up names, the mode loop, working_copy,
// log_backup, the device link, the line display, platform.
#pragma once

#include <cstdio>

constexpr int EXIT_DONE = 0;
constexpr int EXIT_NOT_DONE = 1;

// The program: argv as main receives it. Returns the exit status.
int run_editor(int argc, char** argv);

// Reads the open cell and key dictionaries whole into their areas, each
// ended by a zero byte. -1 when a file is longer than its area allows (it is
// then refused rather than cut), 0 otherwise.
int load_dictionaries(FILE* cell_file, FILE* key_file);
