// Punctuation, brackets and other marks of print, and the blanks that go
// with them in braille:
//   。 (and ．) dots 2 5 6, two blanks after;  、 (and ，) dots 5 6, one blank;
//   ？ dots 2 6 and ！ dots 2 3 5, two blanks after (none before a closing
//   bracket);  ・ dot 5, one blank after;  「」 dots 3 6 on both sides;
//   『』 dots 5 6 3 6 and 3 6 2 3;  （） dots 2 3 5 6 on both sides;  ～ 3 6 3 6;
//   ― dots 2 5 2 5 with a blank on each side;  … dot 3 for each dot of print.
// An opening bracket starts a new word unless it is a note on the word
// before it (（）); a closing bracket ends its word, and what follows it is
// joined or apart as after any word.
//
// Owns no state. Calls braille_cells and utf8_text.
#pragma once

#include <string>

#include "translate/braille_cells.h"

enum class MarkKind {
  SENTENCE_END,  // 。？！: two blanks after
  PAUSE,         // 、・: one blank after
  OPEN,          // opening brackets and quotes
  OPEN_NOTE,     // （: joined to the word before
  CLOSE,         // closing brackets and quotes
  APART,         // ―, ※: a blank on each side
  JOINED,        // ～ … ： ／ ％ and the like: no blanks of their own
  NONE,          // no braille (a character the rules leave out)
};

struct MarkRule {
  MarkKind kind;
  Cell cells[3];  // ended by a 0 where shorter (no mark has a blank inside)
  size_t count() const { return cells[2] ? 3 : cells[1] ? 2 : cells[0] ? 1 : 0; }
};

// The rule for one character of print (after narrowing full-width ASCII);
// nullptr when it is no mark these rules know.
const MarkRule* mark_rule(char32_t cp);
