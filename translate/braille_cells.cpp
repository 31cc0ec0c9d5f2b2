// Cells of kana, digits and letters (see braille_cells.h).
#include "translate/braille_cells.h"

#include <cstring>

#include "translate/utf8_text.h"

namespace {

// North American Braille ASCII by six-dot pattern.
constexpr char BRAILLE_ASCII[65] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

// A sign stands before the cell of a plain kana. The combined signs join the dots of simpler ones:
// VOICED_CONTRACTED is dots 4 and 5, VOICED_LOAN is LOAN with dot 5. leading_sign in
// document_layout.cpp lists these cells again by their dots (dot 6 there as CAPITAL_SIGN), so a
// sign added here has to be added there too, or a line could end on it.
constexpr Cell VOICED = dots(5);             // 濁音符
constexpr Cell SEMI_VOICED = dots(6);        // 半濁音符
constexpr Cell CONTRACTED = dots(4);         // 拗音符
constexpr Cell VOICED_CONTRACTED = dots(4, 5);
constexpr Cell SEMI_CONTRACTED = dots(4, 6);
constexpr Cell LOAN = dots(2, 6);            // 合拗音符 (ウィ, クァ, ファ, ...)
constexpr Cell VOICED_LOAN = dots(2, 5, 6);  // its voiced form (ヴァ, グァ, ドゥ)
constexpr Cell VOICED_SEMI_CONTRACTED = dots(4, 5, 6);  // デュ, ヴュ

// The kana of one cell.
struct Plain {
  char32_t kana;
  Cell cell;
};
// Each kana must lie in KANA_FIRST to KANA_LAST, since KanaTable indexes by it unchecked, and its
// cell must not be 0, which means "no cells". Up to ホ, and in the マ and ラ rows, a cell is the
// vowel's dots plus the row's: キ is イ (1, 2) with dot 6. The ヤ and ワ rows do not follow this.
constexpr Plain PLAIN[] = {
    {U'ア', dots(1)}, {U'イ', dots(1, 2)}, {U'ウ', dots(1, 4)}, {U'エ', dots(1, 2, 4)}, {U'オ', dots(2, 4)},
    {U'カ', dots(1, 6)}, {U'キ', dots(1, 2, 6)}, {U'ク', dots(1, 4, 6)}, {U'ケ', dots(1, 2, 4, 6)}, {U'コ', dots(2, 4, 6)},
    {U'サ', dots(1, 5, 6)}, {U'シ', dots(1, 2, 5, 6)}, {U'ス', dots(1, 4, 5, 6)}, {U'セ', dots(1, 2, 4, 5, 6)}, {U'ソ', dots(2, 4, 5, 6)},
    {U'タ', dots(1, 3, 5)}, {U'チ', dots(1, 2, 3, 5)}, {U'ツ', dots(1, 3, 4, 5)}, {U'テ', dots(1, 2, 3, 4, 5)}, {U'ト', dots(2, 3, 4, 5)},
    {U'ナ', dots(1, 3)}, {U'ニ', dots(1, 2, 3)}, {U'ヌ', dots(1, 3, 4)}, {U'ネ', dots(1, 2, 3, 4)}, {U'ノ', dots(2, 3, 4)},
    {U'ハ', dots(1, 3, 6)}, {U'ヒ', dots(1, 2, 3, 6)}, {U'フ', dots(1, 3, 4, 6)}, {U'ヘ', dots(1, 2, 3, 4, 6)}, {U'ホ', dots(2, 3, 4, 6)},
    {U'マ', dots(1, 3, 5, 6)}, {U'ミ', dots(1, 2, 3, 5, 6)}, {U'ム', dots(1, 3, 4, 5, 6)}, {U'メ', dots(1, 2, 3, 4, 5, 6)}, {U'モ', dots(2, 3, 4, 5, 6)},
    {U'ヤ', dots(3, 4)}, {U'ユ', dots(3, 4, 6)}, {U'ヨ', dots(3, 4, 5)},
    {U'ラ', dots(1, 5)}, {U'リ', dots(1, 2, 5)}, {U'ル', dots(1, 4, 5)}, {U'レ', dots(1, 2, 4, 5)}, {U'ロ', dots(2, 4, 5)},
    {U'ワ', dots(3)}, {U'ヰ', dots(2, 3)}, {U'ヱ', dots(2, 3, 5)}, {U'ヲ', dots(3, 5)}, {U'ン', dots(3, 5, 6)},
    {U'ッ', dots(2)}, {U'ー', dots(2, 5)},
    // Small kana standing alone, and the small forms of counters, read as
    // their full-size kana.
    {U'ァ', dots(1)}, {U'ィ', dots(1, 2)}, {U'ゥ', dots(1, 4)}, {U'ェ', dots(1, 2, 4)}, {U'ォ', dots(2, 4)},
    {U'ャ', dots(3, 4)}, {U'ュ', dots(3, 4, 6)}, {U'ョ', dots(3, 4, 5)}, {U'ヮ', dots(3)}, {U'ヵ', dots(1, 6)}, {U'ヶ', dots(1, 2, 4, 6)},
};

// Two-cell sounds: a sign, then the cell of a plain kana. A sound is one
// kana (ガ) or a kana and a small one after it (キャ, ファ: second is set).
struct Sound {
  // second is 0 for a sound of one kana; otherwise it must be one of SMALL, because its slot is
  // used as an index.
  char32_t first, second;
  Cell sign;
  // Kept as a kana, not a cell: the KanaTable constructor looks its cell up, so it must be listed
  // in PLAIN.
  char32_t base;
};
// A kana can be here both alone and as the start of a pair: ジ alone is dot 5 then シ, while ジャ is
// dots 4, 5 then サ. The two go into different tables, so the order of the rows does not matter.
constexpr Sound SOUNDS[] = {
    // Contracted sounds: the sign, then the ア, ウ or オ column kana of the row.
    {U'キ', U'ャ', CONTRACTED, U'カ'}, {U'キ', U'ュ', CONTRACTED, U'ク'}, {U'キ', U'ョ', CONTRACTED, U'コ'}, {U'キ', U'ェ', CONTRACTED, U'ケ'},
    {U'シ', U'ャ', CONTRACTED, U'サ'}, {U'シ', U'ュ', CONTRACTED, U'ス'}, {U'シ', U'ョ', CONTRACTED, U'ソ'}, {U'シ', U'ェ', CONTRACTED, U'セ'},
    {U'チ', U'ャ', CONTRACTED, U'タ'}, {U'チ', U'ュ', CONTRACTED, U'ツ'}, {U'チ', U'ョ', CONTRACTED, U'ト'}, {U'チ', U'ェ', CONTRACTED, U'テ'},
    {U'ニ', U'ャ', CONTRACTED, U'ナ'}, {U'ニ', U'ュ', CONTRACTED, U'ヌ'}, {U'ニ', U'ョ', CONTRACTED, U'ノ'}, {U'ニ', U'ェ', CONTRACTED, U'ネ'},
    {U'ヒ', U'ャ', CONTRACTED, U'ハ'}, {U'ヒ', U'ュ', CONTRACTED, U'フ'}, {U'ヒ', U'ョ', CONTRACTED, U'ホ'}, {U'ヒ', U'ェ', CONTRACTED, U'ヘ'},
    {U'ミ', U'ャ', CONTRACTED, U'マ'}, {U'ミ', U'ュ', CONTRACTED, U'ム'}, {U'ミ', U'ョ', CONTRACTED, U'モ'},
    {U'リ', U'ャ', CONTRACTED, U'ラ'}, {U'リ', U'ュ', CONTRACTED, U'ル'}, {U'リ', U'ョ', CONTRACTED, U'ロ'},
    {U'ギ', U'ャ', VOICED_CONTRACTED, U'カ'}, {U'ギ', U'ュ', VOICED_CONTRACTED, U'ク'}, {U'ギ', U'ョ', VOICED_CONTRACTED, U'コ'},
    {U'ジ', U'ャ', VOICED_CONTRACTED, U'サ'}, {U'ジ', U'ュ', VOICED_CONTRACTED, U'ス'}, {U'ジ', U'ョ', VOICED_CONTRACTED, U'ソ'}, {U'ジ', U'ェ', VOICED_CONTRACTED, U'セ'},
    {U'ヂ', U'ャ', VOICED_CONTRACTED, U'タ'}, {U'ヂ', U'ュ', VOICED_CONTRACTED, U'ツ'}, {U'ヂ', U'ョ', VOICED_CONTRACTED, U'ト'},
    {U'ビ', U'ャ', VOICED_CONTRACTED, U'ハ'}, {U'ビ', U'ュ', VOICED_CONTRACTED, U'フ'}, {U'ビ', U'ョ', VOICED_CONTRACTED, U'ホ'},
    {U'ピ', U'ャ', SEMI_CONTRACTED, U'ハ'}, {U'ピ', U'ュ', SEMI_CONTRACTED, U'フ'}, {U'ピ', U'ョ', SEMI_CONTRACTED, U'ホ'},
    // Loan sounds.
    {U'イ', U'ェ', CONTRACTED, U'エ'}, {U'テ', U'ィ', CONTRACTED, U'チ'}, {U'デ', U'ィ', VOICED_CONTRACTED, U'チ'},
    {U'テ', U'ュ', SEMI_CONTRACTED, U'ツ'}, {U'デ', U'ュ', VOICED_SEMI_CONTRACTED, U'ツ'},
    {U'フ', U'ュ', SEMI_CONTRACTED, U'フ'}, {U'フ', U'ョ', SEMI_CONTRACTED, U'ホ'},
    {U'ヴ', U'ュ', VOICED_SEMI_CONTRACTED, U'フ'}, {U'ヴ', U'ョ', VOICED_SEMI_CONTRACTED, U'ホ'},
    {U'ウ', U'ィ', LOAN, U'イ'}, {U'ウ', U'ェ', LOAN, U'エ'}, {U'ウ', U'ォ', LOAN, U'オ'},
    {U'ク', U'ァ', LOAN, U'カ'}, {U'ク', U'ィ', LOAN, U'キ'}, {U'ク', U'ェ', LOAN, U'ケ'}, {U'ク', U'ォ', LOAN, U'コ'},
    {U'グ', U'ァ', VOICED_LOAN, U'カ'}, {U'グ', U'ィ', VOICED_LOAN, U'キ'}, {U'グ', U'ェ', VOICED_LOAN, U'ケ'}, {U'グ', U'ォ', VOICED_LOAN, U'コ'},
    {U'ツ', U'ァ', LOAN, U'タ'}, {U'ツ', U'ィ', LOAN, U'チ'}, {U'ツ', U'ェ', LOAN, U'テ'}, {U'ツ', U'ォ', LOAN, U'ト'},
    {U'ト', U'ゥ', LOAN, U'ツ'}, {U'ド', U'ゥ', VOICED_LOAN, U'ツ'},
    {U'フ', U'ァ', LOAN, U'ハ'}, {U'フ', U'ィ', LOAN, U'ヒ'}, {U'フ', U'ェ', LOAN, U'ヘ'}, {U'フ', U'ォ', LOAN, U'ホ'},
    {U'ヴ', U'ァ', VOICED_LOAN, U'ハ'}, {U'ヴ', U'ィ', VOICED_LOAN, U'ヒ'}, {U'ヴ', U'ェ', VOICED_LOAN, U'ヘ'}, {U'ヴ', U'ォ', VOICED_LOAN, U'ホ'},
    {U'ス', U'ィ', LOAN, U'シ'}, {U'ズ', U'ィ', VOICED_LOAN, U'シ'},
    // Voiced and semi-voiced kana.
    {U'ガ', 0, VOICED, U'カ'}, {U'ギ', 0, VOICED, U'キ'}, {U'グ', 0, VOICED, U'ク'}, {U'ゲ', 0, VOICED, U'ケ'}, {U'ゴ', 0, VOICED, U'コ'},
    {U'ザ', 0, VOICED, U'サ'}, {U'ジ', 0, VOICED, U'シ'}, {U'ズ', 0, VOICED, U'ス'}, {U'ゼ', 0, VOICED, U'セ'}, {U'ゾ', 0, VOICED, U'ソ'},
    {U'ダ', 0, VOICED, U'タ'}, {U'ヂ', 0, VOICED, U'チ'}, {U'ヅ', 0, VOICED, U'ツ'}, {U'デ', 0, VOICED, U'テ'}, {U'ド', 0, VOICED, U'ト'},
    {U'バ', 0, VOICED, U'ハ'}, {U'ビ', 0, VOICED, U'ヒ'}, {U'ブ', 0, VOICED, U'フ'}, {U'ベ', 0, VOICED, U'ヘ'}, {U'ボ', 0, VOICED, U'ホ'},
    {U'ヴ', 0, VOICED, U'ウ'},
    {U'パ', 0, SEMI_VOICED, U'ハ'}, {U'ピ', 0, SEMI_VOICED, U'ヒ'}, {U'プ', 0, SEMI_VOICED, U'フ'}, {U'ペ', 0, SEMI_VOICED, U'ヘ'}, {U'ポ', 0, SEMI_VOICED, U'ホ'},
};

// Indexed by the digit's value, so 0 comes first with the cell of j, and 1 to 9 follow with a to
// i.
constexpr Cell DIGITS[10] = {dots(2, 4, 5), dots(1), dots(1, 2), dots(1, 4), dots(1, 4, 5),
                             dots(1, 5), dots(1, 2, 4), dots(1, 2, 4, 5), dots(1, 2, 5), dots(2, 4)};
constexpr Cell LETTERS[26] = {
    dots(1), dots(1, 2), dots(1, 4), dots(1, 4, 5), dots(1, 5), dots(1, 2, 4), dots(1, 2, 4, 5),
    dots(1, 2, 5), dots(2, 4), dots(2, 4, 5), dots(1, 3), dots(1, 2, 3), dots(1, 3, 4), dots(1, 3, 4, 5),
    dots(1, 3, 5), dots(1, 2, 3, 4), dots(1, 2, 3, 4, 5), dots(1, 2, 3, 5), dots(2, 3, 4), dots(2, 3, 4, 5),
    dots(1, 3, 6), dots(1, 2, 3, 6), dots(2, 4, 5, 6), dots(1, 3, 4, 6), dots(1, 3, 4, 5, 6), dots(1, 3, 5, 6)};


// The kana block the tables index: U+30A1 (ァ) to U+30FC (ー).
constexpr char32_t KANA_FIRST = 0x30A1;
constexpr char32_t KANA_LAST = 0x30FC;
// 92 entries. Some code points in the block, such as ・ (U+30FB), have no cells and keep base 0.
constexpr size_t KANA_COUNT = KANA_LAST - KANA_FIRST + 1;
// The small kana that make a sound with the kana before them.
constexpr char32_t SMALL[] = {U'ャ', U'ュ', U'ョ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ'};
constexpr size_t SMALL_COUNT = sizeof SMALL / sizeof SMALL[0];

// Zero can mark absence in both fields because no sign or kana has the blank cell.
struct Cells2 {
  Cell sign;  // 0: the sound is one cell
  Cell base;  // 0: no cells (not a kana these tables know)
};

// The cells of every kana by code point, and of every kana followed by a
// small one, built once from the lists above.
struct KanaTable {
  Cells2 single[KANA_COUNT] = {};
  // Indexed by the first kana, then by the small kana's slot. A sign of 0 means the two make no
  // common sound; each pair in SOUNDS has a nonzero sign.
  Cells2 pair[KANA_COUNT][SMALL_COUNT] = {};
  // Position in SMALL, or -1. ッ, ヮ, ヵ and ヶ are not in SMALL, so they get -1 and are handled as
  // kana of their own.
  signed char small_slot[KANA_COUNT];
  // The order of the steps matters: the SOUNDS loop reads small_slot to place pairs and single to
  // find base cells, so both must be filled before it.
  KanaTable() {
    for (signed char& s : small_slot) s = -1;
    for (size_t i = 0; i < SMALL_COUNT; ++i) small_slot[SMALL[i] - KANA_FIRST] = static_cast<signed char>(i);
    for (const Plain& p : PLAIN) single[p.kana - KANA_FIRST] = {0, p.cell};
    for (const Sound& s : SOUNDS) {
      // For ガ the base is カ, so single[カ] gives dots 1, 6 and the entry for ガ becomes {dot 5, dots
      // 1 6}.
      Cell base = single[s.base - KANA_FIRST].base;
      if (s.second == 0) single[s.first - KANA_FIRST] = {s.sign, base};
      else pair[s.first - KANA_FIRST][small_slot[s.second - KANA_FIRST]] = {s.sign, base};
    }
  }
};

// A local static is built on the first call, once even when several threads call together.
const KanaTable& kana_table() {
  static const KanaTable t;
  return t;
}

// Hiragana as katakana; the index of a katakana in the table, or -1.
long kana_index(char32_t c) {
  // Hiragana ぁ to ゖ lie 0x60 below their katakana: か U+304B becomes U+30AB, index 10.
  if (c >= 0x3041 && c <= 0x3096) c += 0x60;
  return c >= KANA_FIRST && c <= KANA_LAST ? static_cast<long>(c - KANA_FIRST) : -1;
}

}  // namespace

// Goes left to right, trying a kana with the small one after it before the kana alone. キャ gives
// dot 4 and the cell of カ; カャ is no known pair, so it gives カ, and the next round reads ャ as ヤ.
bool kana_cells(std::u32string_view kana, BrailleLine* out, size_t* bad_at) {
  const KanaTable& t = kana_table();
  for (size_t i = 0; i < kana.size(); ++i) {
    long k = kana_index(kana[i]);
    if (k < 0 || t.single[k].base == 0) {
      if (bad_at) *bad_at = i;
      return false;
    }
    if (i + 1 < kana.size()) {
      long next = kana_index(kana[i + 1]);
      int slot = next < 0 ? -1 : t.small_slot[next];
      if (slot >= 0 && t.pair[k][slot].sign != 0) {
        out->push_back(t.pair[k][slot].sign);
        out->push_back(t.pair[k][slot].base);
        // Steps over the small kana, which the pair has used up; the loop's own step passes the
        // first one.
        ++i;
        continue;
      }
    }
    // A sign of 0 must not be appended: 0 is the blank cell and would split the word in layout.
    if (t.single[k].sign) out->push_back(t.single[k].sign);
    out->push_back(t.single[k].base);
  }
  return true;
}

// Decodes the whole text first, noting where each code point starts, so that the index kana_cells
// reports can be turned back into a byte offset.
bool katakana_cells(std::string_view kana, BrailleLine* out, size_t* bad_at) {
  std::u32string cps;
  std::vector<size_t> offsets;
  // The loop has no step of its own: next_code_point moves i on.
  for (size_t i = 0; i < kana.size();) {
    offsets.push_back(i);
    cps.push_back(next_code_point(kana, &i));
  }
  size_t bad = 0;
  if (kana_cells(cps, out, &bad)) return true;
  // For "カx" the bad index is 1 and the offset 3, as カ takes three bytes.
  if (bad_at) *bad_at = offsets[bad];
  return false;
}

// Takes the last digit of a larger value (12 gives the cell of 2). The digit must not be negative.
Cell digit_cell(int digit) { return DIGITS[digit % 10]; }

// Anything but a to z, capitals included, gives 0, the same value as a blank.
Cell letter_cell(char lower) { return lower >= 'a' && lower <= 'z' ? LETTERS[lower - 'a'] : 0; }

// Compares whole cells, so a cell with dot 7 or 8 set does not match.
bool reads_as_digit(Cell c) {
  for (Cell d : DIGITS)
    if (c == d) return true;
  return false;
}

// キャット counts 3: キ, ッ and ト. Characters outside the kana block count one each.
int mora_count(std::u32string_view kana) {
  const KanaTable& t = kana_table();
  int n = 0;
  for (char32_t c : kana) {
    long k = kana_index(c);
    if (k < 0 || t.small_slot[k] < 0) ++n;
  }
  return n;
}

std::string unicode_braille(const BrailleLine& cells) {
  std::string out;
  // U+2800 to U+28FF take three bytes each in UTF-8.
  out.reserve(cells.size() * 3);
  for (Cell c : cells) {
    // The number sign, 0x3C, becomes U+283C and the bytes E2 A0 BC.
    unsigned cp = 0x2800u + c;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Dots 1 to 6 choose the first character, dots 7 and 8 the second: dots 1 and 7 give "A!".
void append_cell_code(Cell c, std::string* out) {
  *out += BRAILLE_ASCII[c & 0x3F];
  *out += static_cast<char>(0x20 + ((c & CELL_DOT7) ? 0x01 : 0) + ((c & CELL_DOT8) ? 0x10 : 0));
}

bool cell_from_code(char first, char second, Cell* out) {
  // strchr would also find the closing NUL, at position 64, so a NUL is refused first.
  const char* p = first ? std::strchr(BRAILLE_ASCII, first) : nullptr;
  if (!p) return false;
  // The position in the table is the six-dot pattern itself; a space, at 0, is the blank cell.
  Cell c = static_cast<Cell>(p - BRAILLE_ASCII);
  // The reverse of append_cell_code: "1" leaves 0x11, which sets both dots.
  int marks = static_cast<unsigned char>(second) - 0x20;
  if (marks & 0x01) c |= CELL_DOT7;
  if (marks & 0x10) c |= CELL_DOT8;
  *out = c;
  return true;
}
