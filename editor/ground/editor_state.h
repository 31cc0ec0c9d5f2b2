// Shared state of the editor: the program mode that names the screen to run
// next, the hand-over values between the screens and the mode loop, the
// program's file prefixes, the document's name, the files held open for the
// whole run and the two dictionaries loaded whole at start-up.
//
// State owned here (one instance each, reset by reset_editor_state):
//   ProgramMode, prev_mode, help_request, search_entry, search_pattern,
//   ext_key, pending_key, foreign_run, read_only, keep_work, document_name,
//   prog_base, prog_dir, resume_position, the open files and the dictionary
//   areas.
// Invariants:
//   - ProgramMode is never 1; a value above MODE_SAVE is taken as MODE_EDIT
//     at the top of a mode-loop pass.
//   - Every text field is NUL-terminated within its capacity; a name that
//     would not fit is refused by the writer (set_text), never cut.
//   - Each dictionary area holds at most its capacity less one byte of
//     content, followed by a zero byte.
// Calls: nothing (plain data and one bounded copy helper).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/dictionary_files.h"
#include "platform/file.h"


// ProgramMode values: the screen the mode loop runs next.
enum : int16_t {
  MODE_END = 0,       // the loop ends; the end-of-editing step runs
  MODE_EDIT = 2,      // main edit screen
  MODE_INPUT = 3,     // second edit mode: cell entry by key chords
  MODE_SEARCH = 4,    // search: pattern entry, then the search itself
  MODE_SETTINGS = 5,  // settings screen
  MODE_FILES = 6,     // file menu
  MODE_OPEN = 7,      // open another document
  MODE_SAVE = 8,      // save now
};

// Capacities of the fixed fields (each including the terminating NUL).
constexpr int NAME_CAP = PLATFORM_PATH_CAP;   // paths and typed names
constexpr int SEARCH_PATTERN_CAP = 128;       // at most 127 characters
constexpr int CELL_DICT_AREA = 1280;          // zodi.dic, content up to 1,279 bytes
constexpr int KEY_DICT_AREA_EDITOR = 1024;    // zodikey.dic, content up to 1,023 bytes

extern int16_t ProgramMode;    // the screen that runs next (MODE_*)
extern int16_t prev_mode;      // mode after the last extended key; -1 after a sub-operation
extern int16_t help_request;   // 1: show the help screen of the current mode
extern int16_t search_entry;   // 1 while mode 4 edits search_pattern through mode 3
extern char search_pattern[SEARCH_PATTERN_CAP];  // cells as in the document
extern uint8_t ext_key;        // scan code of the last extended key, 0 after a plain key
extern uint8_t pending_key;    // a key the settings screen takes as its first (cell entry: "A")
extern int16_t foreign_run;    // 1 while a foreign-language quotation is open: the line
                               // display keeps it from line to line, F9 and F10 set it
extern int16_t read_only;      // 1: the document is never rewritten
extern int16_t keep_work;      // 1: start with the working copy of an earlier run
extern char document_name[NAME_CAP];  // path of the open document
extern char prog_base[NAME_CAP];      // program path cut after the "." of its name
extern char prog_dir[NAME_CAP];       // program directory, ending in "/"
extern int32_t resume_position;       // working-copy offset to start at (64 unless the log said)

// Files held open for the run (nullptr while closed).
extern FILE* catalogue_file;  // message catalogue, text, read
extern FILE* kgs_file;        // device message file, text, read
extern FILE* kanji_file;      // kanji dictionary, binary, read
extern FILE* doc_file;        // the document: read, or read/write after a rewrite
extern FILE* scratch_file;    // the scratch file: where the whole-document commands stage their output

// The dictionaries, loaded whole by load_dictionaries (the CellTable is the
// first part of the cell dictionary's area).
extern unsigned char cell_dictionary[CELL_DICT_AREA];
extern int cell_dictionary_length;
extern unsigned char key_dictionary[KEY_DICT_AREA_EDITOR];
extern int key_dictionary_length;

// The CellTable: the first CELL_TABLE_BYTES of cell_dictionary.
inline const CellTable* cell_table() { return reinterpret_cast<const CellTable*>(cell_dictionary); }

// Puts every value above back to its initial value (the files are forgotten,
// not closed: close them first).
void reset_editor_state();

// Copies text into a field of capacity cap. Returns 0, or -1 (field
// untouched) when the text with its NUL does not fit.
[[nodiscard]] int set_text(char* field, int cap, const char* text);

// 1 when the two texts are equal but for the case of the ASCII letters (the
// DOS way of comparing names and switches).
bool same_text_ignoring_case(const char* a, const char* b);

// Builds prefix followed by suffix (a data file name such as "%smsg") into
// out; -1 (out emptied) when it does not fit.
[[nodiscard]] int build_name(char* out, int cap, const char* prefix, const char* suffix);
