// Finds, in a line of print, the stretches that the analyser must not cut
// up and that braille writes by rules of their own:
//   - numbers in digits, with "," between thousands and "." before decimals;
//   - Latin words (a letter sign, capitals marked);
//   - phrases of two or more Latin words, written as a foreign quotation;
//   - URLs and mail addresses, written in information-processing braille
//     inside the foreign quotation marks;
//   - words of the user's dictionary and of the kit's word list.
// It also spells out the repetition marks of kana (ゝ ゞ ヽ ヾ) and joins
// combining voiced marks to their kana before the analysis, since the
// analyser does not know them.
//
// Owns no state. Calls utf8_text and word_list.
#pragma once

#include <string>
#include <vector>

#include "translate/word_list.h"

enum class SpanKind {
  NUMBER,
  LATIN_WORD,
  LATIN_PHRASE,
  ADDRESS,  // URL or mail address
  LISTED,   // an entry of a word list
};

struct PrintSpan {
  size_t begin;
  size_t end;
  SpanKind kind;
  const WordEntry* entry;  // LISTED only
};

// The line with ゝ ゞ ヽ ヾ replaced by the kana they repeat (ゞ and ヾ
// voiced) and a kana followed by a combining voiced mark (U+3099, U+309A,
// as some systems store か゛) as the one voiced kana, into out.
void spell_kana_marks(const std::string& line, std::string* out);

// The spans of a line, in order, not overlapping, into out. Lists are
// tried first (user before kit), longest match at each place.
void scan_print(const std::string& line, const WordList* user, const WordList* kit, std::vector<PrintSpan>* out);
