// Marks of print (see print_marks.h).
#include "translate/print_marks.h"

#include "translate/utf8_text.h"

namespace {

// Finds the braille rule for one character of print by searching a fixed table from the top. The
// answer points into that table, which lasts as long as the program, so callers may keep it and
// must not free it. The kind tells a caller which blanks go around the mark, and count() how many
// cells to write. A known mark without braille gives a rule of kind NONE with no cells, which
// differs from the nullptr for an unknown character.
struct Entry {
  char32_t print;
  MarkRule rule;
};

// Full-width ASCII is narrowed before the search, so the '?' entry also answers for ？. Cells left
// out of an entry are 0, which is how count() finds the end: 、 has one cell and counts 1, … fills
// all three.
constexpr Entry MARKS[] = {
    {U'。', {MarkKind::SENTENCE_END, {dots(2, 5, 6)}}},
    {U'．', {MarkKind::SENTENCE_END, {dots(2, 5, 6)}}},
    {'.', {MarkKind::SENTENCE_END, {dots(2, 5, 6)}}},
    {'?', {MarkKind::SENTENCE_END, {dots(2, 6)}}},
    {'!', {MarkKind::SENTENCE_END, {dots(2, 3, 5)}}},
    {U'、', {MarkKind::PAUSE, {dots(5, 6)}}},
    {',', {MarkKind::PAUSE, {dots(5, 6)}}},
    {U'，', {MarkKind::PAUSE, {dots(5, 6)}}},
    {U'・', {MarkKind::PAUSE, {dots(5)}}},
    {U'･', {MarkKind::PAUSE, {dots(5)}}},
    {U'「', {MarkKind::OPEN, {dots(3, 6)}}},
    {U'」', {MarkKind::CLOSE, {dots(3, 6)}}},
    {U'｢', {MarkKind::OPEN, {dots(3, 6)}}},
    {U'｣', {MarkKind::CLOSE, {dots(3, 6)}}},
    {U'『', {MarkKind::OPEN, {dots(5, 6), dots(3, 6)}}},
    {U'』', {MarkKind::CLOSE, {dots(3, 6), dots(2, 3)}}},
    {U'“', {MarkKind::OPEN, {dots(5), dots(3, 6)}}},
    {U'”', {MarkKind::CLOSE, {dots(3, 6), dots(2)}}},
    {'(', {MarkKind::OPEN_NOTE, {dots(2, 3, 5, 6)}}},
    {')', {MarkKind::CLOSE, {dots(2, 3, 5, 6)}}},
    {U'〔', {MarkKind::OPEN_NOTE, {dots(2, 3, 5, 6)}}},
    {U'〕', {MarkKind::CLOSE, {dots(2, 3, 5, 6)}}},
    {'[', {MarkKind::OPEN_NOTE, {dots(2, 3, 5, 6)}}},
    {']', {MarkKind::CLOSE, {dots(2, 3, 5, 6)}}},
    {U'【', {MarkKind::OPEN, {dots(5, 6), dots(2, 3, 5, 6)}}},
    {U'】', {MarkKind::CLOSE, {dots(2, 3, 5, 6), dots(2, 3)}}},
    {U'〈', {MarkKind::OPEN, {dots(5), dots(2, 3, 5, 6)}}},
    {U'〉', {MarkKind::CLOSE, {dots(2, 3, 5, 6), dots(2)}}},
    {U'《', {MarkKind::OPEN, {dots(5), dots(2, 3, 5, 6)}}},
    {U'》', {MarkKind::CLOSE, {dots(2, 3, 5, 6), dots(2)}}},
    {U'〜', {MarkKind::JOINED, {dots(3, 6), dots(3, 6)}}},
    {'~', {MarkKind::JOINED, {dots(3, 6), dots(3, 6)}}},
    {U'…', {MarkKind::JOINED, {dots(3), dots(3), dots(3)}}},
    {U'‥', {MarkKind::JOINED, {dots(3), dots(3)}}},
    {U'―', {MarkKind::APART, {dots(2, 5), dots(2, 5)}}},
    {U'—', {MarkKind::APART, {dots(2, 5), dots(2, 5)}}},
    {U'─', {MarkKind::APART, {dots(2, 5), dots(2, 5)}}},
    {U'ー', {MarkKind::JOINED, {dots(2, 5)}}},
    {U'ｰ', {MarkKind::JOINED, {dots(2, 5)}}},
    {'-', {MarkKind::JOINED, {dots(3, 6)}}},
    {U'‐', {MarkKind::JOINED, {dots(3, 6)}}},
    {':', {MarkKind::JOINED, {dots(5), dots(2)}}},
    {';', {MarkKind::JOINED, {dots(5, 6), dots(2, 3)}}},
    {'/', {MarkKind::JOINED, {dots(3, 4)}}},
    {'%', {MarkKind::JOINED, {dots(5, 6), dots(1, 2, 3, 4)}}},
    {'&', {MarkKind::JOINED, {dots(5, 6), dots(1, 2, 3, 4, 6)}}},
    {'#', {MarkKind::JOINED, {dots(5, 6), dots(1, 4, 6)}}},
    {'*', {MarkKind::JOINED, {dots(3, 5), dots(3, 5)}}},
    {U'※', {MarkKind::APART, {dots(3, 5), dots(3, 5)}}},
    {'+', {MarkKind::JOINED, {dots(2, 6)}}},
    {'=', {MarkKind::JOINED, {dots(2, 5), dots(2, 5)}}},
    {'\'', {MarkKind::JOINED, {dots(3)}}},
    {'"', {MarkKind::NONE, {}}},
    {U'〃', {MarkKind::NONE, {}}},
};

}  // namespace

const MarkRule* mark_rule(char32_t cp) {
  cp = narrow(cp);
  // The entry is taken by reference because its address is returned; a copy would be gone by then.
  // The first match wins, so a second entry for the same character would have no effect.
  for (const Entry& e : MARKS)
    if (e.print == cp) return &e.rule;
  return nullptr;
}
