// kana2cells: turns Japanese text written in kana (UTF-8) into braille cells
// of the kit's cell table (North American Braille ASCII, two characters a
// cell), as a document: the 64-byte header, then the lines with CR LF and
// page breaks. It writes the kit's sample document and its device message
// file.
//
// The text: hiragana or katakana (voiced, semi-voiced and contracted sounds
// become their two cells), digits (the number sign, then a to j), Latin
// letters (the foreign-letter sign, dot 6 before a capital), the marks
// 。、？！・ー「」（）, spaces (a blank cell each), and kanji written as
// their kantenji cells in braces with liblouis's eight-dot numbering,
// "{1238-48}" (the six dots sit one row lower there: 2 3 7 and 5 6 8 are dots
// 1 to 6; 1 and 4 are the start and end marks, which become the second
// character "0", "!" or "1"). A line "===" makes the line before it end with
// a page break. Lines beginning with ";" are comments. With --kgs, a line
// "#n" (one digit) is written as that digit alone (a help section of the
// device message file) and "#messages" as the "9 9 " line.
//
// usage: zodi-kana2cells [--kgs] [--width N] [--lines N] INPUT OUTPUT
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Braille ASCII by six-dot pattern (bit k = dot k + 1).
constexpr char kCellChar[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

constexpr int DOT4 = 8, DOT5 = 16, DOT6 = 32, DOTS45 = 24, DOTS46 = 40;
constexpr int NUMBER_SIGN = 60, LETTER_SIGN = 48;

struct Kana {
  const char* kana;  // hiragana, UTF-8
  int pattern;
};
// The plain kana.
constexpr Kana kBase[] = {
    {"あ", 1},  {"い", 3},  {"う", 9},  {"え", 11}, {"お", 10}, {"か", 33}, {"き", 35},
    {"く", 41}, {"け", 43}, {"こ", 42}, {"さ", 49}, {"し", 51}, {"す", 57}, {"せ", 59},
    {"そ", 58}, {"た", 21}, {"ち", 23}, {"つ", 29}, {"て", 31}, {"と", 30}, {"な", 5},
    {"に", 7},  {"ぬ", 13}, {"ね", 15}, {"の", 14}, {"は", 37}, {"ひ", 39}, {"ふ", 45},
    {"へ", 47}, {"ほ", 46}, {"ま", 53}, {"み", 55}, {"む", 61}, {"め", 63}, {"も", 62},
    {"や", 12}, {"ゆ", 44}, {"よ", 28}, {"ら", 17}, {"り", 19}, {"る", 25}, {"れ", 27},
    {"ろ", 26}, {"わ", 4},  {"を", 20}, {"ん", 52}, {"っ", 2},  {"ー", 18}, {"ゐ", 6},
    {"ゑ", 22},
};
struct Mark {
  const char* text;
  int pattern;
};
constexpr Mark kMarks[] = {
    {"。", 50}, {"、", 48}, {"？", 34}, {"！", 22}, {"・", 16}, {"「", 36}, {"」", 36},
    {"（", 54}, {"）", 54}, {"　", 0},  {" ", 0},
};
// Voiced and semi-voiced kana: the sign, then the plain kana.
struct Derived {
  const char* kana;
  int sign;
  const char* base;
};
constexpr Derived kVoiced[] = {
    {"が", DOT5, "か"}, {"ぎ", DOT5, "き"}, {"ぐ", DOT5, "く"}, {"げ", DOT5, "け"}, {"ご", DOT5, "こ"},
    {"ざ", DOT5, "さ"}, {"じ", DOT5, "し"}, {"ず", DOT5, "す"}, {"ぜ", DOT5, "せ"}, {"ぞ", DOT5, "そ"},
    {"だ", DOT5, "た"}, {"ぢ", DOT5, "ち"}, {"づ", DOT5, "つ"}, {"で", DOT5, "て"}, {"ど", DOT5, "と"},
    {"ば", DOT5, "は"}, {"び", DOT5, "ひ"}, {"ぶ", DOT5, "ふ"}, {"べ", DOT5, "へ"}, {"ぼ", DOT5, "ほ"},
    {"ゔ", DOT5, "う"}, {"ぱ", DOT6, "は"}, {"ぴ", DOT6, "ひ"}, {"ぷ", DOT6, "ふ"}, {"ぺ", DOT6, "へ"},
    {"ぽ", DOT6, "ほ"},
};
// Contracted sounds: the consonant's kana with ゃ, ゅ or ょ; the sign, then
// the あ-, う- or お-column kana of the same row.
struct Contracted {
  const char* first;
  int sign;
  const char* row[3];  // for ゃ, ゅ, ょ
};
constexpr Contracted kContracted[] = {
    {"き", DOT4, {"か", "く", "こ"}},   {"し", DOT4, {"さ", "す", "そ"}},
    {"ち", DOT4, {"た", "つ", "と"}},   {"に", DOT4, {"な", "ぬ", "の"}},
    {"ひ", DOT4, {"は", "ふ", "ほ"}},   {"み", DOT4, {"ま", "む", "も"}},
    {"り", DOT4, {"ら", "る", "ろ"}},   {"ぎ", DOTS45, {"か", "く", "こ"}},
    {"じ", DOTS45, {"さ", "す", "そ"}}, {"ぢ", DOTS45, {"た", "つ", "と"}},
    {"び", DOTS45, {"は", "ふ", "ほ"}}, {"ぴ", DOTS46, {"は", "ふ", "ほ"}},
};
constexpr const char* kSmallY[3] = {"ゃ", "ゅ", "ょ"};
constexpr int kLetter[26] = {1,  3,  9,  25, 17, 11, 27, 19, 10, 26, 5,  7,  13,
                             29, 21, 15, 31, 23, 14, 30, 37, 39, 58, 45, 61, 53};
constexpr int kDigit[10] = {26, 1, 3, 9, 25, 17, 11, 27, 19, 10};  // 0 to 9

struct Failure {
  int line;
  std::string what;
};

// Katakana become hiragana (the braille does not tell them apart).
std::string to_hiragana(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xE3 && i + 2 < s.size()) {
      unsigned cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                    (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      if (cp >= 0x30A1 && cp <= 0x30F6) {
        cp -= 0x60;
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        i += 3;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

bool starts(const std::string& s, size_t at, const char* p) { return s.compare(at, std::strlen(p), p) == 0; }

int base_pattern(const char* kana) {
  for (const Kana& k : kBase)
    if (std::strcmp(k.kana, kana) == 0) return k.pattern;
  return -1;
}

void put(std::string* out, int pattern, char second = ' ') {
  *out += kCellChar[pattern];
  *out += second;
}

// A kantenji cell in liblouis numbering ("13748") to a CellCode.
bool kanji_cell(const std::string& dots, std::string* out) {
  static const int to_standard[9] = {0, 0, 1, 2, 0, 4, 5, 3, 6};  // liblouis dot -> standard dot
  int pattern = 0;
  bool start = false, end = false;
  for (char c : dots) {
    if (c < '1' || c > '8') return false;
    int d = c - '0';
    if (d == 1) start = true;
    else if (d == 4) end = true;
    else pattern |= 1 << (to_standard[d] - 1);
  }
  put(out, pattern, start && end ? '1' : start ? '0' : end ? '!' : ' ');
  return true;
}

// One line of text to cells; false with a message when something has no cell.
bool convert_line(const std::string& raw, std::string* out, std::string* error) {
  std::string s = to_hiragana(raw);
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '{') {
      size_t close = s.find('}', i);
      if (close == std::string::npos) {
        *error = "unclosed {";
        return false;
      }
      std::string group = s.substr(i + 1, close - i - 1);
      std::stringstream parts(group);
      for (std::string cell; std::getline(parts, cell, '-');) {
        if (!kanji_cell(cell, out)) {
          *error = "bad kantenji cell {" + group + "}";
          return false;
        }
      }
      i = close + 1;
      continue;
    }
    if (c >= '0' && c <= '9') {
      put(out, NUMBER_SIGN);
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') put(out, kDigit[s[i++] - '0']);
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      put(out, LETTER_SIGN);
      while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
        char l = s[i++];
        if (l >= 'A' && l <= 'Z') {
          put(out, DOT6);
          l = static_cast<char>(l - 'A' + 'a');
        }
        put(out, kLetter[l - 'a']);
      }
      continue;
    }
    bool done = false;
    for (const Contracted& k : kContracted) {
      for (int y = 0; y < 3 && !done; ++y) {
        std::string both = std::string(k.first) + kSmallY[y];
        if (starts(s, i, both.c_str())) {
          put(out, k.sign);
          put(out, base_pattern(k.row[y]));
          i += both.size();
          done = true;
        }
      }
      if (done) break;
    }
    for (const Derived& d : kVoiced) {
      if (done) break;
      if (starts(s, i, d.kana)) {
        put(out, d.sign);
        put(out, base_pattern(d.base));
        i += std::strlen(d.kana);
        done = true;
      }
    }
    for (const Kana& k : kBase) {
      if (done) break;
      if (starts(s, i, k.kana)) {
        put(out, k.pattern);
        i += std::strlen(k.kana);
        done = true;
      }
    }
    for (const Mark& m : kMarks) {
      if (done) break;
      if (starts(s, i, m.text)) {
        put(out, m.pattern);
        i += std::strlen(m.text);
        done = true;
      }
    }
    if (!done) {
      size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      *error = "no cell for \"" + s.substr(i, n) + "\"";
      return false;
    }
  }
  return true;
}

// Page count of a body with the document's rules (implicit page ends after
// lines_per_page lines, FF ends a page).
int page_count(const std::string& body, int lines_per_page) {
  long page = 0, line = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\n') {
      if (++line == lines_per_page) {
        ++page;
        line = 0;
      }
    } else if (body[i] == '\f') {
      ++page;
      line = 0;
      ++i;
    }
  }
  long count = (page == 0 || line > 0) ? page + 1 : page;
  return static_cast<int>(count > 9999 ? 9999 : count);
}

}  // namespace

int main(int argc, char** argv) {
  bool kgs = false;
  int width = 32, lines = 18;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--kgs") kgs = true;
    else if (a == "--width" && i + 1 < argc) width = std::atoi(argv[++i]);
    else if (a == "--lines" && i + 1 < argc) lines = std::atoi(argv[++i]);
    else files.push_back(a);
  }
  if (files.size() != 2 || width < 0 || width > 99 || lines < 0 || lines > 99) {
    std::fprintf(stderr, "usage: zodi-kana2cells [--kgs] [--width N] [--lines N] INPUT OUTPUT\n");
    return 1;
  }
  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kana2cells: cannot read %s\n", files[0].c_str());
    return 1;
  }
  std::vector<std::string> out_lines;
  std::string line;
  int number = 0, errors = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == ';') continue;
    if (line == "===") {
      if (out_lines.empty()) {
        std::fprintf(stderr, "%s:%d: a page break needs a line before it\n", files[0].c_str(), number);
        ++errors;
      } else {
        out_lines.back() += "\x0c ";
      }
      continue;
    }
    if (kgs && line.size() == 2 && line[0] == '#' && line[1] >= '0' && line[1] <= '9') {
      out_lines.push_back(std::string(1, line[1]) + "\r\n");
      continue;
    }
    if (kgs && line == "#messages") {
      out_lines.push_back("9 9 \r\n");
      continue;
    }
    std::string cells, error;
    if (!convert_line(line, &cells, &error)) {
      std::fprintf(stderr, "%s:%d: %s\n", files[0].c_str(), number, error.c_str());
      ++errors;
      continue;
    }
    if (kgs && cells.size() > 255) {
      std::fprintf(stderr, "%s:%d: a device line holds at most 127 cells\n", files[0].c_str(), number);
      ++errors;
    }
    out_lines.push_back(cells + "\r\n");
  }
  if (errors) return 1;
  std::string body;
  for (std::string& l : out_lines) {
    // A line marked with a page break ends with FF and a space, not CR LF.
    if (l.size() >= 4 && l.compare(l.size() - 4, 4, "\r\n\x0c ") == 0) l.erase(l.size() - 4, 2);
    body += l;
  }
  char header[80];
  std::snprintf(header, sizeof header, "%54s%04d%02d%02d\r\n", "", page_count(body, lines), width, lines);
  std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
  out << header << body;
  return out ? 0 : 1;
}
