// Loading zodi.dic and zodikey.dic into their fixed areas.
#include "common/dictionary_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/byte_files.h"

namespace {

using zodi_test::file_with;

// Builds the bytes of a cell dictionary: 64 four-byte cell entries (pattern, character, two
// display bytes), then eight bytes per pair, then eight zero bytes that end the pairs. The length
// is 256 + 8 * pairs + 8. The third pattern letter cycles through A to Z, so patterns repeat after
// 26 pairs; pair 2 is "abCd" to "wxyz".
std::string cell_dic(int pairs) {
  std::string s;
  for (int k = 0; k < 64; k++) s += std::string{static_cast<char>(k), static_cast<char>(0x20 + k), '\x82', static_cast<char>(0x9F + k)};
  for (int p = 0; p < pairs; p++) s += "ab" + std::string(1, static_cast<char>('A' + p % 26)) + "dwxyz";
  return s + std::string(8, '\0');
}

TEST(CellDictionary, EntriesAndPairs) {
  FILE* f = file_with(cell_dic(3));
  CellDictionary d;
  ASSERT_EQ(read_cell_dictionary(f, CELL_DICT_AREA_CONVERTER, &d), DICT_OK);
  EXPECT_EQ(d.cells.entries[1].pattern, 1);
  EXPECT_EQ(d.cells.entries[1].character, 0x21);
  EXPECT_EQ(d.cells.entries[63].display[1], 0x9F + 63);
  EXPECT_EQ(d.pairs.count, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d.pairs.entries[2].pattern), 4), "abCd");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d.pairs.entries[2].replacement), 4), "wxyz");
  fclose(f);
}

TEST(CellDictionary, SizesAndTheFixedArea) {
  CellDictionary d;
  FILE* f = file_with("");
  // An empty file is accepted and gives zero entries and no pairs.
  ASSERT_EQ(read_cell_dictionary(f, CELL_DICT_AREA_CONVERTER, &d), DICT_OK);
  EXPECT_EQ(d.cells.entries[5].character, 0);
  EXPECT_EQ(d.pairs.count, 0);
  fclose(f);

  // 94 pairs make 1016 bytes: the most every reader holds.
  f = file_with(cell_dic(94));
  ASSERT_EQ(read_cell_dictionary(f, CELL_DICT_AREA_CONVERTER, &d), DICT_OK);
  EXPECT_EQ(d.pairs.count, 94);
  fclose(f);

  // 96 pairs (1040 bytes) do not fit a converter's area; the editor's holds them.
  f = file_with(cell_dic(96));
  EXPECT_EQ(read_cell_dictionary(f, CELL_DICT_AREA_CONVERTER, &d), DICT_TOO_LONG);
  // After the 256 bytes of cells, 767 remain: 95 whole pairs take 760, and the last 7 bytes are an
  // incomplete pair.
  EXPECT_EQ(d.loaded, 1023u);
  EXPECT_EQ(d.pairs.count, 95);  // the 96th is cut off inside the area
  rewind(f);
  EXPECT_EQ(read_cell_dictionary(f, CELL_DICT_AREA_EDITOR, &d), DICT_OK);
  EXPECT_EQ(d.pairs.count, 96);
  fclose(f);
}

TEST(KeyDictionary, AZeroRecordEndsTheList) {
  // Three-byte records: key, value, kind. The explicit length 9 keeps the final zero kind byte,
  // and the split literals stop the hex escape \x01 from taking in the letter d.
  std::string bytes = std::string("f\x02\x01" "d\x04\x01" "q.\x00", 9) + std::string(3, '\0') + "x\x08\x01";
  bytes.resize(192, '\0');
  FILE* f = file_with(bytes);
  KeyTable keys;
  ASSERT_EQ(read_key_dictionary(f, &keys), DICT_OK);
  EXPECT_EQ(keys.count, 3);
  const KeyEntry* e = find_key_entry(&keys, 'd');
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->value, 0x04);
  EXPECT_EQ(e->kind, KEY_KIND_DOTS);
  EXPECT_EQ(find_key_entry(&keys, 'q')->kind, KEY_KIND_CHAR);
  EXPECT_EQ(find_key_entry(&keys, 'x'), nullptr);  // after the end of the list
  // Key 0 must not match the zero record that ends the list.
  EXPECT_EQ(find_key_entry(&keys, 0), nullptr);
  fclose(f);
}

}  // namespace
