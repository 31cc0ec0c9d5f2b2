// Braille cells as zoditext builds them, and the ways they leave it.
//
// A Cell is one braille cell of up to eight dots, in the bit order of
// Unicode braille (bit n-1 = dot n), so that U+2800 + cell is its Unicode
// character; 0 is the blank cell. A BrailleLine is the cells of one print
// line, blanks included. This module owns the tables from katakana, marks,
// digits and Latin letters to cells (standard Japanese six-dot braille) and
// the two output forms: Unicode braille (UTF-8) and the document's CellCode
// (North American Braille ASCII, then " ", "!", "0" or "1" for dots 7, 8).
//
// State owned: the constant tables (the kana table indexed by code point is
// built once, on first use, and read only after). Calls utf8_text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Cell = uint8_t;
using BrailleLine = std::vector<Cell>;

constexpr Cell CELL_BLANK = 0;
constexpr Cell CELL_DOT7 = 0x40;
constexpr Cell CELL_DOT8 = 0x80;

// Cells by their dots, written as in the braille literature ("dots 3456").
constexpr Cell dots(int d1, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0, int d6 = 0) {
  Cell c = 0;
  for (int d : {d1, d2, d3, d4, d5, d6})
    if (d > 0) c = static_cast<Cell>(c | (1 << (d - 1)));
  return c;
}

// The signs and marks the rules use.
constexpr Cell NUMBER_SIGN = dots(3, 4, 5, 6);      // 数符
constexpr Cell LETTER_SIGN = dots(5, 6);            // 外字符
constexpr Cell CAPITAL_SIGN = dots(6);              // 大文字符 (twice: a word in capitals)
constexpr Cell CONNECTOR = dots(3, 6);              // つなぎ符
constexpr Cell FOREIGN_OPEN = dots(2, 3, 6);        // 外国語引用符, opening
constexpr Cell FOREIGN_CLOSE = dots(3, 5, 6);       // 外国語引用符, closing
constexpr Cell DECIMAL_POINT = dots(2);             // 小数点
constexpr Cell THOUSANDS_POINT = dots(3);           // 位取り点
constexpr Cell LONG_VOWEL = dots(2, 5);             // 長音符

// Appends the cells of a katakana text (hiragana is taken as katakana):
// plain, voiced, semi-voiced, contracted and loan sounds, ッ, ー, ン, looked
// up by code point. Returns false at the first character it has no cells
// for (*bad_at gets its index), having appended the cells before it.
bool kana_cells(std::u32string_view kana, BrailleLine* out, size_t* bad_at = nullptr);
// The same for UTF-8 text (*bad_at gets a byte offset).
bool katakana_cells(std::string_view kana, BrailleLine* out, size_t* bad_at = nullptr);

// The cells of a digit 0-9 after the number sign (the cells of a to j).
Cell digit_cell(int digit);
// The cells of a lower-case Latin letter a-z.
Cell letter_cell(char lower);

// True for the cells that read as digits after a number, so that kana
// beginning with one needs the connector: the ア and ラ rows.
bool reads_as_digit(Cell c);

// Number of morae (拍) of a katakana text: small ャュョァィゥェォ do not count.
int mora_count(std::u32string_view kana);

// Output forms.
std::string unicode_braille(const BrailleLine& cells);  // UTF-8, U+2800 for a blank
void append_cell_code(Cell c, std::string* out);       // two CellCode characters
// The cell a CellCode stands for (first character Braille ASCII, second the
// marks); false when first is not a cell character.
bool cell_from_code(char first, char second, Cell* out);
