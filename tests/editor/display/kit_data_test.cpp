// The line display on the kit's own data: zodi.dic's cell and pair tables
// with the context rules, and zodikan.dic, generated from liblouis's
// kantenji table (a few well-known kanji as the table writes them, and
// through find_kanji).
#include <cstdio>
#include <string>

#include "tests/editor/display/display_fixture.h"

namespace display_test {
namespace {

struct Case {
  const char* name;
  const char* cells;
  int latin_letters;
  const char* expected;  // UTF-8
};

constexpr char kTable[] = ZODI_KANTENJI_TABLE_PATH;  // the table the build generated from

std::string read_all(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return s;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

class KitKanji : public DisplayTest {};

TEST_F(KitKanji, KanaOfTheKitsCellDictionaryThroughTheRules) {
  std::string dic = read_all(std::string(ZODI_KIT_DIR) + "/zodi.dic");
  ASSERT_GE(dic.size(), 264u);
  ASSERT_LT(dic.size(), sizeof cell_dictionary);
  std::memset(cell_dictionary, 0, sizeof cell_dictionary);
  std::memcpy(cell_dictionary, dic.data(), dic.size());
  const Case cases[] = {
      {"voiced kana", "\" * A \r\n", 0, "が  あ"},
      {"contracted kana", "@ * \r\n", 0, "きゃ"},
      {"number", "# A J 1 D \r\n", 0, "  １０．４"},
      {"brackets", "7 A 7 \r\n", 0, "（あ）"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.cells), c.expected) << c.name;
  compact_display = 1;
  EXPECT_EQ(shown("\" * A   B \r\n"), "があい");
}

TEST_F(KitKanji, WellKnownKanjiAsTheTableWritesThem) {
  std::string dict = read_all(std::string(ZODI_KIT_DIR) + "/zodikan.dic");
  if (read_all(kTable).empty()) {
    EXPECT_TRUE(dict.empty()) << "without the table the kit's dictionary is empty";
    GTEST_SKIP() << "liblouis-data is not installed";
  }
  struct Kanji {
    const char* line;  // Shift-JIS kanji, cells, CR LF
    const char* table_line;
  };
  const Kanji cases[] = {
      {"\x93\xfa" "81\r\n", "sign 日 13748"},           // liblouis 1 3 7 4 8: both marks, dots 2 3 6
      {"\x91\xba" "<0\\!\r\n", "sign 村 1238-23468"},   // start mark; dots 1 2 6 / end mark; dots 1 2 5 6
      {"\x88\xae" "80; I!\r\n", "sign 旭 1378-68-345"}, // three cells
      {"\x8c\xea" "61\r\n", "sign 語 13746"},      // dots 2 3 5
  };
  std::string table = read_all(kTable);
  for (const Kanji& k : cases) {
    EXPECT_NE(table.find(k.table_line), std::string::npos) << k.table_line;
    EXPECT_NE(dict.find(std::string("\n") + k.line), std::string::npos) << k.table_line;
  }
  // Every line is a kanji and one to three cells with CR LF.
  size_t lines = 0;
  for (size_t at = 0; at < dict.size(); lines++) {
    size_t end = dict.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    size_t cells = end - at - 2;
    EXPECT_TRUE(cells == 2 || cells == 4 || cells == 6) << "line " << lines;
    at = end + 2;
  }
  EXPECT_GT(lines, 7000u);

  kanji_file = std::fopen((std::string(ZODI_KIT_DIR) + "/zodikan.dic").c_str(), "rb");
  ASSERT_NE(kanji_file, nullptr);
  set_line("80; I!81<0\\!\r\n");
  translate_line();
  EXPECT_EQ(utf8(display_text), "旭    日村  ");
}

}  // namespace
}  // namespace display_test
