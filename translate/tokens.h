// The tokens of a line on their way to braille: the analyser's morphemes
// with their braille cells and the role that the spacing rules read, and
// the spans of print that carry rules of their own.
//
// Owns no state (plain records). Calls nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "translate/analyser.h"
#include "translate/braille_cells.h"
#include "translate/print_marks.h"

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
};

enum class TokenKind { WORD, NUMBER, LATIN, PHRASE, ADDRESS, LISTED, MARK };

struct Token {
  TokenKind kind = TokenKind::WORD;
  Role role = Role::OTHER;
  MarkKind mark = MarkKind::NONE;  // MARK only
  const Morpheme* m = nullptr;  // the morpheme (first one of a span), in the line's analysis
  std::string_view text;     // the print of the token, in the line
  uint32_t cell_at = 0;      // its braille alone: cells [cell_at, cell_at + cell_count)
  uint32_t cell_count = 0;   //   of the line's cell pool
  int morae = 0;             // for compound splitting (numbers and spans count as many)
  bool print_blank = false;  // a blank of print before it
  bool counter = false;      // a counter after numbers (助数詞)
  bool surname = false, given_name = false;
};

// A token's cells in the pool they were built in.
inline const Cell* token_cells(const BrailleLine& pool, const Token& t) { return pool.data() + t.cell_at; }
