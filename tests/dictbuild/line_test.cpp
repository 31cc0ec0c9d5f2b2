// The builder's reading of one source line of each kind.
#include "dictbuild/dictionary_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/byte_files.h"

namespace {

// A cell line is exactly 9 bytes: six binary digits, the cell's character, then two display bytes.
// The digits run from dot 6 down to dot 1, so "000001" gives 0x01 and "100000" gives 0x20.
TEST(SourceLines, CellLines) {
  struct Case {
    const char* line;
    bool accepted;
    uint8_t pattern;
  } cases[] = {
      {"100000,xy", true, 0x20},   // dot 6 alone
      {"000001Axy", true, 0x01},   // dot 1 alone
      {"111111=xy", true, 0x3F},
      {"000201Axy", false, 0},     // a '2' among the digits
      {"00000 Axy", false, 0},
      {"000001Ax", false, 0},      // 8 bytes
      {"000001Axyz", false, 0},    // 10 bytes
      {"", false, 0},
  };
  for (const Case& c : cases) {
    CellEntry e = {};
    ASSERT_EQ(parse_cell_line(c.line, static_cast<int>(strlen(c.line)), &e), c.accepted) << c.line;
    // A rejected row's pattern is only a filler, so fields are compared for accepted lines alone.
    if (!c.accepted) continue;
    EXPECT_EQ(e.pattern, c.pattern) << c.line;
    EXPECT_EQ(e.character, static_cast<uint8_t>(c.line[6]));
    EXPECT_EQ(e.display[0], 'x');
    EXPECT_EQ(e.display[1], 'y');
  }
}

// Each half is 4 bytes, with a comma or a space between. "abcd-efgh" has the right length and
// fails on its separator alone.
TEST(SourceLines, PairLines) {
  struct Case {
    const char* line;
    bool accepted;
  } cases[] = {
      {"abcd,efgh", true}, {"abcd efgh", true}, {"abcd-efgh", false}, {"abcdefgh", false}, {"abcd,efghi", false},
  };
  for (const Case& c : cases) {
    PairEntry e = {};
    ASSERT_EQ(parse_pair_line(c.line, static_cast<int>(strlen(c.line)), &e), c.accepted) << c.line;
    if (c.accepted) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(e.pattern), 4), "abcd");
      EXPECT_EQ(std::string(reinterpret_cast<char*>(e.replacement), 4), "efgh");
    }
  }
}

// The length picks the form: 2 bytes are a key and its character, 4 bytes a key, 'x' or 'X' and
// two hex digits, 9 bytes a key and eight dot digits, the first in bit 7. "a1x1y1z1w" reads as
// binary 10101010, 0xAA, as each letter leaves its bit clear.
TEST(SourceLines, KeyLines) {
  struct Case {
    const char* line;
    bool accepted;
    uint8_t key, value, kind;
  } cases[] = {
      {"ax41", true, 'a', 0x41, KEY_KIND_CHAR},
      {"AXfF", true, 'A', 0xFF, KEY_KIND_CHAR},
      {"aXg1", true, 'a', 0x01, KEY_KIND_CHAR},        // a digit that is not hexadecimal counts as 0
      {"a11000000", true, 'a', 0xC0, KEY_KIND_DOTS},
      {"a1x1y1z1w", true, 'a', 0xAA, KEY_KIND_DOTS},   // only '1' sets a bit
      {"ab", true, 'a', 'b', KEY_KIND_CHAR},
      {"aY41", false, 0, 0, 0},
      {"", false, 0, 0, 0},                             // would end the list: skipped
      {"a", false, 0, 0, 0},
      {"abc", false, 0, 0, 0},
      {"abcde", false, 0, 0, 0},
      {"a1100000", false, 0, 0, 0},                     // 8 bytes: a digit short
      {"a110000001", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    KeyEntry e = {};
    ASSERT_EQ(parse_key_line(c.line, static_cast<int>(strlen(c.line)), &e), c.accepted) << c.line;
    if (!c.accepted) continue;
    EXPECT_EQ(e.key, c.key) << c.line;
    EXPECT_EQ(e.value, c.value) << c.line;
    EXPECT_EQ(e.kind, c.kind) << c.line;
  }
}

TEST(SourceLines, ReadInPiecesCutAtCrLfAndNul) {
  // The explicit length 5 keeps the NUL inside the string; without it the literal would end at
  // "a". The text stops without a newline to cover an unterminated last line.
  std::string text = "abcd,efgh\r\nab\n" + std::string(1030, 'x') + "\n" + std::string("a\0b\r\n", 5) + "last";
  FILE* f = zodi_test::file_with(text);
  char line[SOURCE_LINE_CAP];
  EXPECT_EQ(read_source_line(f, line), 9);
  EXPECT_STREQ(line, "abcd,efgh");
  EXPECT_EQ(read_source_line(f, line), 2);
  EXPECT_EQ(read_source_line(f, line), 1023);  // a long line comes in pieces of 1023
  EXPECT_EQ(read_source_line(f, line), 7);
  EXPECT_EQ(read_source_line(f, line), 1);     // "a", cut at the NUL
  // The "b" behind the NUL was dropped with its line, so this read already gives "last".
  EXPECT_EQ(read_source_line(f, line), 4);
  EXPECT_EQ(read_source_line(f, line), -1);
  fclose(f);
}

}  // namespace
