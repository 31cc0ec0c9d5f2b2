// The kanji dictionary: lines as the 128-byte reader takes them, the first
// line winning, the index overflowing into a scan.
#include <cstring>
#include <string>

#include "tests/editor/display/display_fixture.h"

namespace display_test {
namespace {

class KanjiDictionary : public DisplayTest {
 protected:
  // The kanji found for the cells (two bytes), or "" with 0.
  std::string kanji_of(const std::string& cells) {
    int n = find_kanji(cells.c_str());
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(kanji_result));
    return n > 0 ? std::string(kanji_result, 2) : "";
  }
};

TEST_F(KanjiDictionary, LinesAreCutAtCrAndLfAndTheFirstLineWins) {
  use_kanji_dictionary(
      "\x93\xfa" "81\r\n"            // 日
      "\x8c\x8e" "81\r\n"            // 月: same cells, later: never used
      "\x89\xce" "A1  \r\n"          // 火: extra spaces after the cells
      "\x90\x85" "B1\n"              // 水: LF alone
      "\x96\xd8" "C1\rjunk\n"        // 木: cut at the first CR
      "X\r\n"                         // shorter than two bytes
      "\x8b\xe0" "<0\\!\r\n"          // 金: two cells
      "\x93\x79" "D1");              // 土: last line without an end
  EXPECT_EQ(kanji_of("81\r\n"), "\x93\xfa");
  EXPECT_EQ(kanji_of("A1"), "");
  EXPECT_EQ(kanji_of("B1"), "\x90\x85");
  EXPECT_EQ(kanji_of("C1"), "\x96\xd8");
  EXPECT_EQ(kanji_of("<0\\!A "), "\x8b\xe0");
  EXPECT_STREQ(kanji_result, "\x8b\xe0  ");
  EXPECT_EQ(kanji_of("D1"), "\x93\x79");
  EXPECT_EQ(kanji_of("E1"), "");
  EXPECT_EQ(kanji_result[0], '\0');
}

TEST_F(KanjiDictionary, GroupsAreFoundByTheirMarks) {
  use_kanji_dictionary("\x88\xae" "80; I!\r\n" "\x92\x86" "80\r\n" "\x8c\xeb" "80A B \r\n");
  struct Group {
    const char* cells;
    int length;
  };
  const Group cases[] = {
      {"80; I!A ", 6},    // three cells, closed by "!"
      {"80", 2},          // a start cell at the end of the line
      {"80\r\n", 2},      // ... before its break
      {"80A B C!", 0},    // four cells are no kanji
      {"80A B ", 6},      // without an end mark the group runs to the end of the line
      {" 1", 0},          // no group starts at a blank first character
      {"8!", 0},          // nor at a cell marked only with dot 7
  };
  for (const Group& g : cases) EXPECT_EQ(find_kanji(g.cells), g.length) << g.cells;
}

TEST_F(KanjiDictionary, LongLinesAreReadInPiecesOf127Bytes) {
  std::string dict = std::string(127, 'x') + "\x93\xbb" "B1\r\n";  // the second piece is a line of its own
  dict += std::string(126, 'y') + "\n";                             // exactly 127 bytes with its LF
  dict += "\x93\xfa" "81\r\n";
  use_kanji_dictionary(dict);
  EXPECT_EQ(kanji_of("B1"), "\x93\xbb");
  EXPECT_EQ(kanji_of("81"), "\x93\xfa");
}

TEST_F(KanjiDictionary, MoreKeysThanTheIndexHoldsAreStillFoundInFileOrder) {
  std::string dict;
  int keys = 0;
  const char marks[] = {' ', '!', '0', '1'};
  for (int a = 0; a < 64 && keys < KANJI_INDEX_CAPACITY; a++) {
    for (int b = 0; b < 64 && keys < KANJI_INDEX_CAPACITY; b++) {
      for (char m : marks) {
        if (keys == KANJI_INDEX_CAPACITY) break;
        dict += "\x88\x9f";  // 亜
        dict += kBrailleAscii[a];
        dict += '0';
        dict += kBrailleAscii[b];
        dict += m;
        dict += "\r\n";
        keys++;
      }
    }
  }
  dict += "\x8e\x52" "D1\r\n" "\x90\xec" "D1\r\n";  // 山 then 川 for the same cell
  dict += "\x93\xfa" "A0A \r\n";                       // already indexed as 亜: 亜 wins
  use_kanji_dictionary(dict);
  EXPECT_EQ(kanji_of("D1"), "\x8e\x52");
  EXPECT_EQ(kanji_of("A0A "), "\x88\x9f");
  EXPECT_EQ(kanji_of("E1"), "");
}

TEST_F(KanjiDictionary, EmptyOrMissingDictionaryFindsNothing) {
  use_kanji_dictionary("");
  EXPECT_EQ(kanji_of("81"), "");
  std::fclose(kanji_file);
  kanji_file = nullptr;
  EXPECT_EQ(kanji_of("81"), "");
}

}  // namespace
}  // namespace display_test
