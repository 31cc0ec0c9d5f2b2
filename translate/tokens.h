// The tokens of a line on their way to braille: the analyser's morphemes
// with their braille cells and the role that the spacing rules read, and
// the spans of print that carry rules of their own.
//
// Owns no state (a plain record). Calls nothing.
#pragma once

#include <string>

#include "translate/analyser.h"
#include "translate/braille_cells.h"

enum class Role {
  NOUN,        // nouns, pronouns, numbers, Latin words, listed words
  PREFIX,      // 接頭辞: joined to what follows
  SUFFIX,      // 接尾辞: joined to what precedes
  PARTICLE,    // 助詞
  AUXILIARY,   // 助動詞 and the stems そう, みたい
  VERB,
  ADJECTIVE,
  ADJ_NOUN,    // 形状詞
  OTHER,       // adverbs, conjunctions, interjections, 連体詞: always apart
  MARK,        // punctuation and brackets
  SPACE,       // a blank of the print
};

enum class TokenKind { WORD, NUMBER, LATIN, PHRASE, ADDRESS, LISTED, MARK, SPACE };

struct Token {
  TokenKind kind = TokenKind::WORD;
  Role role = Role::OTHER;
  Morpheme m;          // the morpheme (first one of a span)
  std::string text;    // the print of the token
  BrailleLine cells;   // its braille alone
  int morae = 0;       // for compound splitting (numbers and spans count as many)
  bool counter = false;  // a counter after numbers (助数詞)
  bool surname = false, given_name = false;
};
