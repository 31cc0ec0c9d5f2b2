// zodi-kanjigen TABLE OUTPUT: writes the kit's kanji dictionary zodikan.dic from
// the kantenji table of liblouis-data (lines "sign <kanji> <cell>-<cell>...",
// liblouis's 8-dot numbering).
//
// Each kanji becomes one line: its two Shift-JIS bytes, its cells as
// CellCode text, CR LF. A cell's first character is the Braille ASCII of its
// six standard dots (liblouis dots 2, 3, 7 are dots 1, 2, 3; liblouis 5, 6, 8
// are dots 4, 5, 6); its second character carries the marks on top (liblouis
// dot 1 the start mark, dot 4 the end mark): "1" both, "0" start only, "!"
// end only, " " neither. File order is kept, so the first line still wins.
//
// Left out, and counted on standard error: characters that are not kanji,
// kanji that code page 932 lacks, and kanji whose cells the editor could
// never group (not 1 to 3 cells; a start mark not on the first cell alone,
// an end mark not on the last cell alone).
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LINE_CAP = 1024;
constexpr int MAX_CELLS = 3;

// North American Braille ASCII, indexed by six-dot pattern (bit k = dot k+1).
constexpr char BRAILLE_ASCII[65] =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

struct Counts {
  long kept = 0;
  long not_kanji = 0;
  long not_in_cp932 = 0;
  long malformed = 0;
};

// Decodes one UTF-8 character (the whole of text); -1 if text is not one.
long decode_single(const char* text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  long cp;
  int extra;
  if (s[0] < 0x80) { cp = s[0]; extra = 0; }
  else if ((s[0] & 0xE0) == 0xC0) { cp = s[0] & 0x1F; extra = 1; }
  else if ((s[0] & 0xF0) == 0xE0) { cp = s[0] & 0x0F; extra = 2; }
  else if ((s[0] & 0xF8) == 0xF0) { cp = s[0] & 0x07; extra = 3; }
  else return -1;
  for (int i = 1; i <= extra; i++) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  return s[extra + 1] == '\0' ? cp : -1;
}

// The character of a table field: one UTF-8 character or a \xHHHH escape.
long field_character(const char* field) {
  if (field[0] == '\\' && field[1] == 'x' && field[2] != '\0') {
    char* end = nullptr;
    long cp = std::strtol(field + 2, &end, 16);
    return *end == '\0' ? cp : -1;
  }
  return decode_single(field);
}

bool is_kanji(long cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3FFFF) ||
         (cp >= 0x3005 && cp <= 0x3007);  // 々 〆 〇
}

// The code point in code page 932 (two bytes); false when it has none.
bool to_cp932(iconv_t cd, long cp, char out[2]) {
  char utf8[5] = {};
  if (cp < 0x800) { utf8[0] = static_cast<char>(0xC0 | (cp >> 6)); utf8[1] = static_cast<char>(0x80 | (cp & 0x3F)); }
  else if (cp < 0x10000) {
    utf8[0] = static_cast<char>(0xE0 | (cp >> 12));
    utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    utf8[0] = static_cast<char>(0xF0 | (cp >> 18));
    utf8[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    utf8[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    utf8[3] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  char buf[8];
  char* in = utf8;
  size_t in_left = std::strlen(utf8);
  char* o = buf;
  size_t out_left = sizeof buf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1)) return false;
  if (o - buf != 2) return false;
  out[0] = buf[0];
  out[1] = buf[1];
  return true;
}

// Turns "1238-23468" into CellCode text; false when the cells do not form
// a kanji group the editor can find.
bool cells_to_code(const char* field, char* out) {
  int cells = 0;
  bool start[MAX_CELLS + 1] = {}, end[MAX_CELLS + 1] = {};
  int pattern[MAX_CELLS + 1] = {};
  for (const char* p = field; *p != '\0'; p++) {
    if (*p == '-') {
      if (++cells >= MAX_CELLS) return false;
      continue;
    }
    switch (*p) {
      case '0': break;
      case '1': start[cells] = true; break;
      case '4': end[cells] = true; break;
      case '2': pattern[cells] |= 0x01; break;
      case '3': pattern[cells] |= 0x02; break;
      case '7': pattern[cells] |= 0x04; break;
      case '5': pattern[cells] |= 0x08; break;
      case '6': pattern[cells] |= 0x10; break;
      case '8': pattern[cells] |= 0x20; break;
      default: return false;
    }
  }
  int n = cells + 1;
  for (int i = 0; i < n; i++) {
    bool want_start = i == 0, want_end = i == n - 1;
    if (start[i] != want_start || end[i] != want_end) return false;
    out[2 * i] = BRAILLE_ASCII[pattern[i]];
    out[2 * i + 1] = start[i] && end[i] ? '1' : start[i] ? '0' : end[i] ? '!' : ' ';
  }
  out[2 * n] = '\0';
  return true;
}

void convert_line(char* line, iconv_t cd, FILE* out, Counts* counts) {
  char* save = nullptr;
  char* op = strtok_r(line, " \t\r\n", &save);
  if (op == nullptr || std::strcmp(op, "sign") != 0) return;
  char* chr = strtok_r(nullptr, " \t\r\n", &save);
  char* dots = strtok_r(nullptr, " \t\r\n", &save);
  if (chr == nullptr || dots == nullptr) return;
  long cp = field_character(chr);
  if (cp < 0 || !is_kanji(cp)) {
    counts->not_kanji++;
    return;
  }
  char sjis[2];
  if (!to_cp932(cd, cp, sjis)) {
    counts->not_in_cp932++;
    return;
  }
  char code[2 * MAX_CELLS + 1];
  if (!cells_to_code(dots, code)) {
    counts->malformed++;
    return;
  }
  std::fwrite(sjis, 1, 2, out);
  std::fputs(code, out);
  std::fputs("\r\n", out);
  counts->kept++;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kanjigen TABLE OUTPUT\n");
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "kanjigen: cannot read %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "kanjigen: no CP932 converter\n");
    std::fclose(in);
    return 1;
  }
  // Written beside the output, then renamed, so a failed run leaves no half file.
  char tmp[LINE_CAP];
  if (std::snprintf(tmp, sizeof tmp, "%s.tmp", argv[2]) >= static_cast<int>(sizeof tmp)) {
    std::fprintf(stderr, "kanjigen: output path too long\n");
    return 1;
  }
  FILE* out = std::fopen(tmp, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "kanjigen: cannot write %s: %s\n", tmp, std::strerror(errno));
    return 1;
  }
  Counts counts;
  char line[LINE_CAP];
  while (std::fgets(line, sizeof line, in) != nullptr) convert_line(line, cd, out, &counts);
  bool failed = std::ferror(in) != 0;
  failed = std::fclose(out) != 0 || failed;
  std::fclose(in);
  iconv_close(cd);
  if (failed || std::rename(tmp, argv[2]) != 0) {
    std::fprintf(stderr, "kanjigen: writing %s failed\n", argv[2]);
    std::remove(tmp);
    return 1;
  }
  std::fprintf(stderr, "kanjigen: %ld kanji written; left out: %ld not in code page 932, %ld with unusable cells\n",
               counts.kept, counts.not_in_cp932, counts.malformed);
  return 0;
}
