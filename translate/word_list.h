// Word lists that override the analyser: the user's dictionary and the
// kit's own list of words the rules write in a fixed way (native readings
// of counts and the like). Both are UTF-8 text, one entry a line:
//
//     print form <TAB or blanks> braille writing     # comment
//
// The braille writing is kana (katakana or hiragana) with blanks where the
// braille has blank cells, digits (written after the number sign), Latin
// letters (after the letter sign), marks as print writes them (。、「」 and
// the rest, with the cells zoditext gives them) or Unicode braille cells as
// they stand.
// Lines that are empty or start with "#" are comments.
//
// State owned: the entries of one WordList, kept sorted by print form for
// longest-match lookups. Calls platform/file, print_marks and braille_cells.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "translate/braille_cells.h"

struct WordEntry {
  std::string print;    // UTF-8, as it appears in the text
  std::string writing;  // as written in the list
  BrailleLine cells;    // the writing's cells (blanks included)
};

struct WordList {
  std::vector<WordEntry> entries;  // sorted by print
  size_t longest = 0;              // bytes of the longest print form
  // A bit for the first character of every entry (code point modulo the
  // bit count): most places of a text start no entry, and say so at once.
  static constexpr size_t FIRST_BITS = 4096;
  std::bitset<FIRST_BITS> first;
};

constexpr int WORDS_OK = 0;
constexpr int WORDS_MISSING = 1;   // no such file
constexpr int WORDS_BAD = -1;      // a line that is no entry (error says which)
constexpr int WORDS_IO_ERROR = -2;

// Reads a list file into list (adding to what it holds). Where an entry
// repeats a print form, the later one wins.
[[nodiscard]] int read_word_list(const char* path, WordList* list, std::string* error);
// The same from text in memory; name is used in error messages.
[[nodiscard]] int parse_word_list(const std::string& text, const char* name, WordList* list, std::string* error);

// Cells of a braille writing; false when a character has no cells.
bool writing_cells(const std::string& writing, BrailleLine* out);

// The longest entry whose print form starts text at offset at, or nullptr.
const WordEntry* longest_match(const WordList& list, const std::string& text, size_t at);
