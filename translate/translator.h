// One line of Japanese print to one line of braille cells, as a
// transcriber writes it: the analyser's morphemes, the spans of print with
// rules of their own (numbers, Latin letters, addresses, listed words), the
// kana usage, the word spacing and the marks with their blanks.
//
// State owned: a Translator holds the analyser, the word lists and the
// kanji groups for the run (set up by the program, read here), and the
// work buffers of one line, kept from line to line so that a line costs no
// allocation once they have grown.
// Calls analyser, print_scan, kana_usage, numbers, latin_text, print_marks,
// counters, word_readings, word_spacing, kanji_groups, braille_cells.
#pragma once

#include <string>
#include <vector>

#include "translate/analyser.h"
#include "translate/braille_cells.h"
#include "translate/kanji_groups.h"
#include "translate/print_scan.h"
#include "translate/reading_fixes.h"
#include "translate/tokens.h"
#include "translate/word_list.h"

// The work of one line (translator.cpp fills and reads it).
struct LineWork {
  std::string line;                 // the print, repetition marks spelled out
  std::vector<PrintSpan> spans;
  std::vector<SpanConstraint> constraints;
  std::vector<Morpheme> morphemes;  // they point into line
  std::vector<Token> tokens;
  BrailleLine pool;                 // the cells of every token, one after another
  std::u32string kana;              // one morpheme's braille kana
  std::string fixed_kana;           // one morpheme's kana after a reading fix
  std::vector<bool> blank;          // a blank before each token, by the spacing rules
};

struct Translator {
  Analyser* analyser = nullptr;
  WordList user;               // the user's dictionary: first
  WordList kit;                // the kit's word list: after the user's
  ReadingFixes readings;       // the kit's fixes of the analyser's readings
  const KanjiGroups* kanji = nullptr;  // set: kanji as their eight-dot groups
  LineWork work;
};

struct LineReport {
  int unread = 0;  // characters of print with no braille (left out)
  std::string first_unread;
};

// Translates one line (UTF-8, no line break). The result has no blank at
// either end. False when the analyser fails.
[[nodiscard]] bool translate_line(Translator* t, const std::string& line, BrailleLine* out, LineReport* report);
