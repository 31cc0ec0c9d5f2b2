// Word spacing (分かち書き): between two tokens of a line, a blank or none.
//
//   - Independent words stand apart; particles, auxiliaries and suffixes
//     join the word before them, prefixes the word after them.
//   - Auxiliary verbs and adjectives that follow the て form stand apart
//     (書いて いる, 寒く ない); those joined to a stem do not (読み始める,
//     読みやすい). する joins a noun (勉強する); よう stands apart (夢の ようだ)
//     while そう and みたい join.
//   - Compounds of nouns are split into their units of meaning where two
//     units of three or more morae meet (国際 会議場, 日本 文化); a unit of
//     one or two morae joins its neighbour (日本人, 春休み); a number with
//     its counter is one unit; a surname and a given name stand apart.
//
// Owns no state. Calls nothing beyond tokens.
#pragma once

#include <vector>

#include "translate/tokens.h"

// One entry per token: blank[i] is true when a blank goes before token i
// (blank[0] is always false). Marks are left to the mark rules: the entry
// before and after a MARK token says what the words around it would need.
void word_blanks(const std::vector<Token>& tokens, std::vector<bool>* blank);
