// Cells of kana, digits and letters (see braille_cells.h).
#include "translate/braille_cells.h"

#include <cstring>

namespace {

// North American Braille ASCII by six-dot pattern.
constexpr char BRAILLE_ASCII[65] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

constexpr Cell VOICED = dots(5);             // 濁音符
constexpr Cell SEMI_VOICED = dots(6);        // 半濁音符
constexpr Cell CONTRACTED = dots(4);         // 拗音符
constexpr Cell VOICED_CONTRACTED = dots(4, 5);
constexpr Cell SEMI_CONTRACTED = dots(4, 6);
constexpr Cell LOAN = dots(2, 6);            // 合拗音符 (ウィ, クァ, ファ, ...)
constexpr Cell VOICED_LOAN = dots(2, 5, 6);  // its voiced form (ヴァ, グァ, ドゥ)
constexpr Cell VOICED_SEMI_CONTRACTED = dots(4, 5, 6);  // デュ, ヴュ

// The plain katakana, in code point order from ア (U+30A2); 0 marks small
// kana and voiced ones, which the other tables cover.
struct Plain {
  const char* kana;
  Cell cell;
};
constexpr Plain PLAIN[] = {
    {"ア", dots(1)}, {"イ", dots(1, 2)}, {"ウ", dots(1, 4)}, {"エ", dots(1, 2, 4)}, {"オ", dots(2, 4)},
    {"カ", dots(1, 6)}, {"キ", dots(1, 2, 6)}, {"ク", dots(1, 4, 6)}, {"ケ", dots(1, 2, 4, 6)}, {"コ", dots(2, 4, 6)},
    {"サ", dots(1, 5, 6)}, {"シ", dots(1, 2, 5, 6)}, {"ス", dots(1, 4, 5, 6)}, {"セ", dots(1, 2, 4, 5, 6)}, {"ソ", dots(2, 4, 5, 6)},
    {"タ", dots(1, 3, 5)}, {"チ", dots(1, 2, 3, 5)}, {"ツ", dots(1, 3, 4, 5)}, {"テ", dots(1, 2, 3, 4, 5)}, {"ト", dots(2, 3, 4, 5)},
    {"ナ", dots(1, 3)}, {"ニ", dots(1, 2, 3)}, {"ヌ", dots(1, 3, 4)}, {"ネ", dots(1, 2, 3, 4)}, {"ノ", dots(2, 3, 4)},
    {"ハ", dots(1, 3, 6)}, {"ヒ", dots(1, 2, 3, 6)}, {"フ", dots(1, 3, 4, 6)}, {"ヘ", dots(1, 2, 3, 4, 6)}, {"ホ", dots(2, 3, 4, 6)},
    {"マ", dots(1, 3, 5, 6)}, {"ミ", dots(1, 2, 3, 5, 6)}, {"ム", dots(1, 3, 4, 5, 6)}, {"メ", dots(1, 2, 3, 4, 5, 6)}, {"モ", dots(2, 3, 4, 5, 6)},
    {"ヤ", dots(3, 4)}, {"ユ", dots(3, 4, 6)}, {"ヨ", dots(3, 4, 5)},
    {"ラ", dots(1, 5)}, {"リ", dots(1, 2, 5)}, {"ル", dots(1, 4, 5)}, {"レ", dots(1, 2, 4, 5)}, {"ロ", dots(2, 4, 5)},
    {"ワ", dots(3)}, {"ヰ", dots(2, 3)}, {"ヱ", dots(2, 3, 5)}, {"ヲ", dots(3, 5)}, {"ン", dots(3, 5, 6)},
    {"ッ", dots(2)}, {"ー", dots(2, 5)},
    // Small kana standing alone, and the small forms of counters, read as
    // their full-size kana.
    {"ァ", dots(1)}, {"ィ", dots(1, 2)}, {"ゥ", dots(1, 4)}, {"ェ", dots(1, 2, 4)}, {"ォ", dots(2, 4)},
    {"ャ", dots(3, 4)}, {"ュ", dots(3, 4, 6)}, {"ョ", dots(3, 4, 5)}, {"ヮ", dots(3)}, {"ヵ", dots(1, 6)}, {"ヶ", dots(1, 2, 4, 6)},
};

// Two-cell sounds: a sign, then a plain kana. Longer texts first where one
// is the start of another.
struct Sound {
  const char* kana;
  Cell sign;
  const char* base;
};
constexpr Sound SOUNDS[] = {
    // Contracted sounds: the sign, then the ア, ウ or オ column kana of the row.
    {"キャ", CONTRACTED, "カ"}, {"キュ", CONTRACTED, "ク"}, {"キョ", CONTRACTED, "コ"}, {"キェ", CONTRACTED, "ケ"},
    {"シャ", CONTRACTED, "サ"}, {"シュ", CONTRACTED, "ス"}, {"ショ", CONTRACTED, "ソ"}, {"シェ", CONTRACTED, "セ"},
    {"チャ", CONTRACTED, "タ"}, {"チュ", CONTRACTED, "ツ"}, {"チョ", CONTRACTED, "ト"}, {"チェ", CONTRACTED, "テ"},
    {"ニャ", CONTRACTED, "ナ"}, {"ニュ", CONTRACTED, "ヌ"}, {"ニョ", CONTRACTED, "ノ"}, {"ニェ", CONTRACTED, "ネ"},
    {"ヒャ", CONTRACTED, "ハ"}, {"ヒュ", CONTRACTED, "フ"}, {"ヒョ", CONTRACTED, "ホ"}, {"ヒェ", CONTRACTED, "ヘ"},
    {"ミャ", CONTRACTED, "マ"}, {"ミュ", CONTRACTED, "ム"}, {"ミョ", CONTRACTED, "モ"},
    {"リャ", CONTRACTED, "ラ"}, {"リュ", CONTRACTED, "ル"}, {"リョ", CONTRACTED, "ロ"},
    {"ギャ", VOICED_CONTRACTED, "カ"}, {"ギュ", VOICED_CONTRACTED, "ク"}, {"ギョ", VOICED_CONTRACTED, "コ"},
    {"ジャ", VOICED_CONTRACTED, "サ"}, {"ジュ", VOICED_CONTRACTED, "ス"}, {"ジョ", VOICED_CONTRACTED, "ソ"}, {"ジェ", VOICED_CONTRACTED, "セ"},
    {"ヂャ", VOICED_CONTRACTED, "タ"}, {"ヂュ", VOICED_CONTRACTED, "ツ"}, {"ヂョ", VOICED_CONTRACTED, "ト"},
    {"ビャ", VOICED_CONTRACTED, "ハ"}, {"ビュ", VOICED_CONTRACTED, "フ"}, {"ビョ", VOICED_CONTRACTED, "ホ"},
    {"ピャ", SEMI_CONTRACTED, "ハ"}, {"ピュ", SEMI_CONTRACTED, "フ"}, {"ピョ", SEMI_CONTRACTED, "ホ"},
    // Loan sounds.
    {"イェ", CONTRACTED, "エ"}, {"ティ", CONTRACTED, "チ"}, {"ディ", VOICED_CONTRACTED, "チ"},
    {"テュ", SEMI_CONTRACTED, "ツ"}, {"デュ", VOICED_SEMI_CONTRACTED, "ツ"},
    {"フュ", SEMI_CONTRACTED, "フ"}, {"フョ", SEMI_CONTRACTED, "ホ"},
    {"ヴュ", VOICED_SEMI_CONTRACTED, "フ"}, {"ヴョ", VOICED_SEMI_CONTRACTED, "ホ"},
    {"ウィ", LOAN, "イ"}, {"ウェ", LOAN, "エ"}, {"ウォ", LOAN, "オ"},
    {"クァ", LOAN, "カ"}, {"クィ", LOAN, "キ"}, {"クェ", LOAN, "ケ"}, {"クォ", LOAN, "コ"},
    {"グァ", VOICED_LOAN, "カ"}, {"グィ", VOICED_LOAN, "キ"}, {"グェ", VOICED_LOAN, "ケ"}, {"グォ", VOICED_LOAN, "コ"},
    {"ツァ", LOAN, "タ"}, {"ツィ", LOAN, "チ"}, {"ツェ", LOAN, "テ"}, {"ツォ", LOAN, "ト"},
    {"トゥ", LOAN, "ツ"}, {"ドゥ", VOICED_LOAN, "ツ"},
    {"ファ", LOAN, "ハ"}, {"フィ", LOAN, "ヒ"}, {"フェ", LOAN, "ヘ"}, {"フォ", LOAN, "ホ"},
    {"ヴァ", VOICED_LOAN, "ハ"}, {"ヴィ", VOICED_LOAN, "ヒ"}, {"ヴェ", VOICED_LOAN, "ヘ"}, {"ヴォ", VOICED_LOAN, "ホ"},
    {"スィ", LOAN, "シ"}, {"ズィ", VOICED_LOAN, "シ"},
    // Voiced and semi-voiced kana.
    {"ガ", VOICED, "カ"}, {"ギ", VOICED, "キ"}, {"グ", VOICED, "ク"}, {"ゲ", VOICED, "ケ"}, {"ゴ", VOICED, "コ"},
    {"ザ", VOICED, "サ"}, {"ジ", VOICED, "シ"}, {"ズ", VOICED, "ス"}, {"ゼ", VOICED, "セ"}, {"ゾ", VOICED, "ソ"},
    {"ダ", VOICED, "タ"}, {"ヂ", VOICED, "チ"}, {"ヅ", VOICED, "ツ"}, {"デ", VOICED, "テ"}, {"ド", VOICED, "ト"},
    {"バ", VOICED, "ハ"}, {"ビ", VOICED, "ヒ"}, {"ブ", VOICED, "フ"}, {"ベ", VOICED, "ヘ"}, {"ボ", VOICED, "ホ"},
    {"ヴ", VOICED, "ウ"},
    {"パ", SEMI_VOICED, "ハ"}, {"ピ", SEMI_VOICED, "ヒ"}, {"プ", SEMI_VOICED, "フ"}, {"ペ", SEMI_VOICED, "ヘ"}, {"ポ", SEMI_VOICED, "ホ"},
};

constexpr Cell DIGITS[10] = {dots(2, 4, 5), dots(1), dots(1, 2), dots(1, 4), dots(1, 4, 5),
                             dots(1, 5), dots(1, 2, 4), dots(1, 2, 4, 5), dots(1, 2, 5), dots(2, 4)};
constexpr Cell LETTERS[26] = {
    dots(1), dots(1, 2), dots(1, 4), dots(1, 4, 5), dots(1, 5), dots(1, 2, 4), dots(1, 2, 4, 5),
    dots(1, 2, 5), dots(2, 4), dots(2, 4, 5), dots(1, 3), dots(1, 2, 3), dots(1, 3, 4), dots(1, 3, 4, 5),
    dots(1, 3, 5), dots(1, 2, 3, 4), dots(1, 2, 3, 4, 5), dots(1, 2, 3, 5), dots(2, 3, 4), dots(2, 3, 4, 5),
    dots(1, 3, 6), dots(1, 2, 3, 6), dots(2, 4, 5, 6), dots(1, 3, 4, 6), dots(1, 3, 4, 5, 6), dots(1, 3, 5, 6)};

// Hiragana (U+3041-3096) become katakana, three bytes each.
std::string to_katakana(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i + 2 < out.size(); ++i) {
    auto b0 = static_cast<unsigned char>(out[i]);
    if (b0 != 0xE3) continue;
    unsigned cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(out[i + 1]) & 0x3Fu) << 6) |
                  (static_cast<unsigned char>(out[i + 2]) & 0x3Fu);
    if (cp >= 0x3041 && cp <= 0x3096) {
      cp += 0x60;
      out[i + 1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[i + 2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    i += 2;
  }
  return out;
}

const Plain* find_plain(std::string_view s, size_t at) {
  for (const Plain& p : PLAIN) {
    size_t n = std::strlen(p.kana);
    if (s.compare(at, n, p.kana) == 0) return &p;
  }
  return nullptr;
}

Cell plain_cell(const char* kana) {
  const Plain* p = find_plain(kana, 0);
  return p ? p->cell : 0;
}

}  // namespace

bool katakana_cells(std::string_view kana_in, BrailleLine* out, size_t* bad_at) {
  std::string kana = to_katakana(kana_in);
  size_t i = 0;
  while (i < kana.size()) {
    bool done = false;
    for (const Sound& s : SOUNDS) {
      size_t n = std::strlen(s.kana);
      if (kana.compare(i, n, s.kana) == 0) {
        out->push_back(s.sign);
        out->push_back(plain_cell(s.base));
        i += n;
        done = true;
        break;
      }
    }
    if (done) continue;
    if (const Plain* p = find_plain(kana, i)) {
      out->push_back(p->cell);
      i += std::strlen(p->kana);
      continue;
    }
    if (bad_at) *bad_at = i;
    return false;
  }
  return true;
}

Cell digit_cell(int digit) { return DIGITS[digit % 10]; }

Cell letter_cell(char lower) { return lower >= 'a' && lower <= 'z' ? LETTERS[lower - 'a'] : 0; }

bool reads_as_digit(Cell c) {
  for (Cell d : DIGITS)
    if (c == d) return true;
  return false;
}

int mora_count(std::string_view kana_in) {
  std::string kana = to_katakana(kana_in);
  static const char* const SMALL[] = {"ャ", "ュ", "ョ", "ァ", "ィ", "ゥ", "ェ", "ォ"};
  int n = 0;
  for (size_t i = 0; i < kana.size();) {
    auto b = static_cast<unsigned char>(kana[i]);
    size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    bool small = false;
    for (const char* s : SMALL)
      if (kana.compare(i, len, s) == 0) small = true;
    if (!small) ++n;
    i += len;
  }
  return n;
}

std::string unicode_braille(const BrailleLine& cells) {
  std::string out;
  out.reserve(cells.size() * 3);
  for (Cell c : cells) {
    unsigned cp = 0x2800u + c;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

void append_cell_code(Cell c, std::string* out) {
  *out += BRAILLE_ASCII[c & 0x3F];
  *out += static_cast<char>(0x20 + ((c & CELL_DOT7) ? 0x01 : 0) + ((c & CELL_DOT8) ? 0x10 : 0));
}

bool cell_from_code(char first, char second, Cell* out) {
  const char* p = first ? std::strchr(BRAILLE_ASCII, first) : nullptr;
  if (!p) return false;
  Cell c = static_cast<Cell>(p - BRAILLE_ASCII);
  int marks = static_cast<unsigned char>(second) - 0x20;
  if (marks & 0x01) c |= CELL_DOT7;
  if (marks & 0x10) c |= CELL_DOT8;
  *out = c;
  return true;
}
