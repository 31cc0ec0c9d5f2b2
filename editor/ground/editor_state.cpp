// Shared state of the editor (see editor_state.h).
#include "editor/ground/editor_state.h"

#include <cstring>

// The initial values here are repeated in reset_editor_state; a default changed in one place must
// be changed in the other.
int16_t ProgramMode = MODE_EDIT;
int16_t prev_mode = 0;
int16_t help_request = 0;
int16_t search_entry = 0;
char search_pattern[SEARCH_PATTERN_CAP];
uint8_t ext_key = 0;
uint8_t pending_key = 0;
int16_t foreign_run = 0;
int16_t read_only = 0;
int16_t keep_work = 0;
char document_name[NAME_CAP];
char prog_base[NAME_CAP];
char prog_dir[NAME_CAP];
// Offset 64 is the first byte after the document's 64-byte header line.
int32_t resume_position = 64;

FILE* catalogue_file = nullptr;
FILE* kgs_file = nullptr;
FILE* kanji_file = nullptr;
FILE* doc_file = nullptr;
FILE* scratch_file = nullptr;

unsigned char cell_dictionary[CELL_DICT_AREA];
int cell_dictionary_length = 0;
unsigned char key_dictionary[KEY_DICT_AREA_EDITOR];
int key_dictionary_length = 0;

void reset_editor_state() {
  ProgramMode = MODE_EDIT;
  prev_mode = 0;
  help_request = 0;
  search_entry = 0;
  search_pattern[0] = '\0';
  ext_key = 0;
  pending_key = 0;
  foreign_run = 0;
  read_only = 0;
  keep_work = 0;
  document_name[0] = '\0';
  prog_base[0] = '\0';
  prog_dir[0] = '\0';
  resume_position = 64;
  catalogue_file = kgs_file = kanji_file = nullptr;
  doc_file = scratch_file = nullptr;
  // Clearing the whole area, not just the length, matters because cell_table reads the bytes
  // directly without looking at cell_dictionary_length.
  std::memset(cell_dictionary, 0, sizeof cell_dictionary);
  std::memset(key_dictionary, 0, sizeof key_dictionary);
  cell_dictionary_length = 0;
  key_dictionary_length = 0;
}

int set_text(char* field, int cap, const char* text) {
  size_t n = std::strlen(text);
  // The NUL needs a byte of its own: cap 4 takes "abc" and refuses "abcd".
  if (cap <= 0 || n >= static_cast<size_t>(cap)) return -1;
  std::memcpy(field, text, n + 1);
  return 0;
}

int build_name(char* out, int cap, const char* prefix, const char* suffix) {
  size_t a = std::strlen(prefix);
  size_t b = std::strlen(suffix);
  if (cap <= 0 || a + b >= static_cast<size_t>(cap)) {
    if (cap > 0) out[0] = '\0';
    return -1;
  }
  // memmove allows out and prefix to be the same buffer, so a suffix can be appended in place. The
  // suffix must not overlap out; its copy of b + 1 bytes brings the NUL.
  std::memmove(out, prefix, a);
  std::memcpy(out + a, suffix, b + 1);
  return 0;
}

// ASCII only, whatever the locale: a Shift-JIS byte is never a letter.
static int ascii_lower(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

bool same_text_ignoring_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = ascii_lower(*a);
    // Testing for a difference before the end stops at the shorter text's NUL: "ab" against "abc"
    // compares 0 with 'c' and returns false, so neither text is read past its end.
    if (x != ascii_lower(*b)) return false;
    if (x == 0) return true;
  }
}
