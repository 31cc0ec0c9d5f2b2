// zodimkd run as a user runs it, in a folder holding the three sources.
#include "common/dictionary_files.h"
#include "tests/convert/kit_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

using kit_test::fixture;
using kit_test::kit_program;
using kit_test::run_in;
using zodi_test::read_file;
using zodi_test::TempDir;
using zodi_test::write_file;

std::string zeros(size_t n) { return std::string(n, '\0'); }

// The two lines one pass prints. The count is of the records read, which can exceed the number the
// table keeps.
std::string progress(const std::string& src, const std::string& dst, int count) {
  return src + "から" + dst + "を作成します。\n" + std::to_string(count) + "件のデータを登録しました。\n";
}

// The tables keep their size without any records: 64 cells of 4 bytes plus an 8-byte zero pair
// that ends the pair list make 264, and 64 keys of 3 bytes make 192.
TEST(Zodimkd, EmptySourcesGiveEmptyTables) {
  TempDir dir;
  for (const char* name : {"zodi.da1", "zodi.da2", "zodi.ke1"}) write_file(dir.file(name), "");
  kit_test::RunResult r = run_in(dir.path(), kit_program("zodimkd"), {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, progress("zodi.da1", "zodi.dic", 0) + progress("zodi.da2", "zodi.dic", 0) +
                       progress("zodi.ke1", "zodikey.dic", 0) + "End.\n");
  EXPECT_EQ(read_file(dir.file("zodi.dic")), zeros(264));
  EXPECT_EQ(read_file(dir.file("zodikey.dic")), zeros(192));
}

TEST(Zodimkd, FixtureSourcesGiveTheirRecords) {
  TempDir dir;
  for (const char* name : {"zodi.da1", "zodi.da2", "zodi.ke1"}) {
    write_file(dir.file(name), read_file(fixture(std::string("dictbuild/") + name)));
  }
  kit_test::RunResult r = run_in(dir.path(), kit_program("zodimkd"), {});
  EXPECT_EQ(r.status, 0);
  // The warning comes after the first pass's progress and before the second's, and it leaves the
  // exit status at 0.
  EXPECT_EQ(r.out, progress("zodi.da1", "zodi.dic", 5) +
                       "警告: zodi.da1 の 4 行目の点の並びが順番どおりではありません。\n" +
                       progress("zodi.da2", "zodi.dic", 3) + progress("zodi.ke1", "zodikey.dic", 6) + "End.\n");
  // Records stay in source order: the third has pattern 0x20, written here as a space, ahead of
  // 0x03 and 0x04. The literals are split after "\x01" and "\x03" because the hex escape would
  // otherwise take in the 'A' or 'B' that follows.
  std::string cells = std::string("\0 \x81\x40", 4) + "\x01" "A\x82\xa0" + " ,\x81\x9b" + "\x03" "B\x82\xa2" +
                      "\x04'\x82\xed";
  // Three pairs of 8 bytes, the first two identical: duplicates are kept.
  std::string pairs = "abcdefghabcdefgh\x81\x4a\x82\xa9\x82\xaa  ";
  // The 20 bytes of cells are padded to 256 so that the pairs start at a fixed offset; the 8 zero
  // bytes close the list.
  EXPECT_EQ(read_file(dir.file("zodi.dic")), cells + zeros(256 - 20) + pairs + zeros(8));
  // Each record is key, value, kind, with kind 0 for a character and 1 for dots. The key 'a'
  // appears four times, so repeated keys are not merged. The length 18 is needed because the
  // literal holds NULs.
  std::string keys = std::string("aA\0" "a\xc0\x01" "ab\0" "a\x01\0" "B/\0" "z\xaa\x01", 18);
  EXPECT_EQ(read_file(dir.file("zodikey.dic")), keys + zeros(192 - 18));
}

TEST(Zodimkd, OnlyTheFirst64RecordsAreKeptAndAllAreCounted) {
  TempDir dir;
  std::string da1, ke1;
  for (int i = 0; i < 70; i++) {
    std::string digits;
    // Writes the highest bit first, as the source format wants: i = 5 gives "000101". From i = 64
    // the patterns start again at 0.
    for (int b = 5; b >= 0; b--) digits += ((i % 64) >> b & 1) ? '1' : '0';
    da1 += digits + "Xab\r\n";
    ke1 += std::string(1, static_cast<char>('0' + i)) + "x\r\n";
  }
  write_file(dir.file("zodi.da1"), da1);
  write_file(dir.file("zodi.da2"), "abcd,efgh\n");
  write_file(dir.file("zodi.ke1"), ke1);
  kit_test::RunResult r = run_in(dir.path(), kit_program("zodimkd"), {});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("70件"), std::string::npos) << r.out;
  std::string dic = read_file(dir.file("zodi.dic"));
  // One pair and the end record follow the full cell table, 272 bytes in all, so the six surplus
  // cells take no room.
  ASSERT_EQ(dic.size(), 256u + 8 + 8);
  // Entry 63 starts at 63 * 4 = 252, and its pattern 0x3F is the character '?'.
  EXPECT_EQ(dic.substr(252, 4), "?Xab");          // entry 63 is the 64th line
  EXPECT_EQ(dic.substr(256, 8), "abcdefgh");      // pairs follow at 256
  std::string keys = read_file(dir.file("zodikey.dic"));
  ASSERT_EQ(keys.size(), 192u);
  EXPECT_EQ(keys.substr(189, 3), std::string("ox\0", 3));  // the 64th key, '0' + 63
}

// Both cell sources are checked before zodi.dic is opened for writing, so losing either one keeps
// the old file. The key source is checked only after the cell dictionary is done, so without it
// zodi.dic is already new while zodikey.dic is untouched.
TEST(Zodimkd, AMissingSourceStopsBeforeItsResultIsOpened) {
  struct Case {
    const char* missing;
    bool dic_rebuilt;
  } cases[] = {{"zodi.da1", false}, {"zodi.da2", false}, {"zodi.ke1", true}};
  for (const Case& c : cases) {
    TempDir dir;
    for (const char* name : {"zodi.da1", "zodi.da2", "zodi.ke1"}) {
      if (std::string(name) != c.missing) write_file(dir.file(name), "");
    }
    // The old contents are markers: opening a result for writing would truncate them, even if
    // nothing were written afterwards.
    write_file(dir.file("zodi.dic"), "old dic");
    write_file(dir.file("zodikey.dic"), "old keys");
    kit_test::RunResult r = run_in(dir.path(), kit_program("zodimkd"), {});
    EXPECT_EQ(r.status, 1) << c.missing;
    EXPECT_NE(r.out.find(std::string("ファイル ") + c.missing + " がオープンできません。\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("End."), std::string::npos);
    EXPECT_EQ(read_file(dir.file("zodi.dic")), c.dic_rebuilt ? zeros(264) : "old dic") << c.missing;
    EXPECT_EQ(read_file(dir.file("zodikey.dic")), "old keys") << c.missing;
  }
}

// A read error must not pass for the end of the file, or the folder would count as an empty source
// and the run would succeed with 0 pairs.
TEST(Zodimkd, ASourceThatCannotBeReadFailsLikeAMissingOne) {
  TempDir dir;
  write_file(dir.file("zodi.da1"), "");
  mkdir(dir.file("zodi.da2").c_str(), 0755);  // opens, but reads fail
  write_file(dir.file("zodi.ke1"), "");
  kit_test::RunResult r = run_in(dir.path(), kit_program("zodimkd"), {});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ファイル zodi.da2 がオープンできません。\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("End."), std::string::npos);
}

TEST(Zodimkd, AWriteFailureIsReportedAndFails) {
  TempDir dir;
  // The kit's own sources are needed here: empty ones give a 264-byte zodi.dic, which would fit
  // under the 300-byte limit and never fail.
  write_file(dir.file("zodi.da1"), read_file(kit_test::kit_program("zodi.da1")));
  write_file(dir.file("zodi.da2"), read_file(kit_test::kit_program("zodi.da2")));
  write_file(dir.file("zodi.ke1"), "");
  // zodi.dic needs about 1,000 bytes; writes beyond 300 fail as on a full disk.
  kit_test::RunResult r = run_in(dir.path(), kit_program("zodimkd"), {}, {"ZODI_CODESET=utf8"}, 300);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ファイル zodi.dic に書き込めません。\n"), std::string::npos) << r.out;
  // The key pass names its source in its progress line, so the missing name shows that the pass
  // did not run.
  EXPECT_EQ(r.out.find("zodi.ke1"), std::string::npos);  // stops before the key pass
}

TEST(Zodimkd, ProgressIsShiftJisOnAShiftJisTerminal) {
  TempDir dir;
  for (const char* name : {"zodi.da1", "zodi.da2", "zodi.ke1"}) write_file(dir.file(name), "");
  kit_test::RunResult r = run_in(dir.path(), kit_program("zodimkd"), {}, {"ZODI_CODESET=sjis"});
  EXPECT_EQ(r.status, 0);
  std::string start = "zodi.da1\x82\xa9\x82\xe7zodi.dic\x82\xf0\x8d\xec\x90\xac";  // から, を作成
  // Only the beginning is compared. The file names are ASCII and have the same bytes in both
  // encodings, so the Japanese text between them is what tells the two apart.
  EXPECT_EQ(r.out.substr(0, start.size()), start);
}

// An oversized dictionary is still written whole with status 0; the warning is the only sign. 1024
// is one byte over the limit that the kit's own dictionary is held to below.
TEST(Zodimkd, WarnsWhenTheCellDictionaryOutgrowsTheReaders) {
  TempDir dir;
  std::string da2;
  for (int i = 0; i < 95; i++) da2 += "abcd,efgh\n";  // 256 + 95 * 8 + 8 = 1024 bytes
  write_file(dir.file("zodi.da1"), "");
  write_file(dir.file("zodi.da2"), da2);
  write_file(dir.file("zodi.ke1"), "");
  kit_test::RunResult r = run_in(dir.path(), kit_program("zodimkd"), {});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("警告: zodi.dic が 1024 バイトになりました。"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(dir.file("zodi.dic")).size(), 1024u);
}

// The dictionaries the build made in the kit with the kit's own sources.
TEST(KitDictionaries, CellTableIsBrailleAsciiAndKeysBindTheDots) {
  // The index is the dot pattern, with dot 1 in bit 0: entry 1 is 'A', and entry 3, dots 1 and 2,
  // is 'B'.
  const char braille_ascii[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
  std::string dic = read_file(kit_test::kit_program("zodi.dic"));
  ASSERT_GE(dic.size(), 264u);
  ASSERT_LE(dic.size(), 1023u);
  CellDictionary d;
  parse_cell_dictionary(reinterpret_cast<const uint8_t*>(dic.data()), dic.size(), &d);
  for (int k = 0; k < 64; k++) {
    EXPECT_EQ(d.cells.entries[k].pattern, k);
    EXPECT_EQ(d.cells.entries[k].character, static_cast<uint8_t>(braille_ascii[k])) << k;
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d.cells.entries[33].display), 2), "\x82\xa9");  // か
  // The pairs found by the parser must account for the whole file, so an all-zero pair in the
  // middle, which would end the list early, shows up here.
  EXPECT_EQ(d.pairs.count * 8 + 256 + 8, static_cast<int>(dic.size()));
  // Every pair starts with the display form of a cell of the table.
  for (int p = 0; p < d.pairs.count; p++) {
    bool found = false;
    // A pair's pattern is 4 bytes and a display form 2, so just its first half is compared.
    for (int k = 0; k < 64; k++) found |= memcmp(d.cells.entries[k].display, d.pairs.entries[p].pattern, 2) == 0;
    EXPECT_TRUE(found) << "pair " << p;
  }

  std::string keydic = read_file(kit_test::kit_program("zodikey.dic"));
  ASSERT_EQ(keydic.size(), 192u);
  KeyTable keys;
  parse_key_dictionary(reinterpret_cast<const uint8_t*>(keydic.data()), keydic.size(), &keys);
  // Key values use other bits than cell patterns: dot 1 is 0x02 here, as 'f' and '1' show, but
  // 0x01 in the cell table, and dot 6 is 0x80 instead of 0x20.
  struct Binding {
    char key;
    uint8_t dots;
  } bindings[] = {{'f', 0x02}, {'D', 0x04}, {'s', 0x08}, {'J', 0x20}, {'k', 0x40}, {'L', 0x80},
                  {'1', 0x02}, {'6', 0x80}, {'a', 0x01}, {'A', 0x01}, {';', 0x10}};
  for (const Binding& b : bindings) {
    const KeyEntry* e = find_key_entry(&keys, static_cast<uint8_t>(b.key));
    // Stops the test on a missing key, before the entry is dereferenced.
    ASSERT_NE(e, nullptr) << b.key;
    EXPECT_EQ(e->kind, KEY_KIND_DOTS);
    EXPECT_EQ(e->value, b.dots) << b.key;
  }
  EXPECT_EQ(find_key_entry(&keys, '.')->value, '.');
  EXPECT_EQ(find_key_entry(&keys, ',')->value, ',');
}

}  // namespace
