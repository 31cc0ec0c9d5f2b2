// Cell byte tables of the converters: every byte to its CellCode and back,
// and the table faults that must not change a cell.
#include "convert/binary_cell_file.h"

#include <gtest/gtest.h>

namespace {

const char BRAILLE_ASCII[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

CellTable braille_ascii_table() {
  CellTable t = {};
  for (int k = 0; k < 64; k++) t.entries[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(BRAILLE_ASCII[k]), {'x', 'y'}};
  return t;
}

TEST(CellBytes, DotsMoveToTheirBits) {
  struct Case {
    uint8_t cell, pattern;
  } cases[] = {{0x08, 0x01}, {0x04, 0x02}, {0x02, 0x04}, {0x80, 0x08}, {0x40, 0x10}, {0x20, 0x20}, {0x11, 0x00}, {0xFF, 0x3F}};
  for (const Case& c : cases) {
    EXPECT_EQ(pattern_of_cell_byte(c.cell), c.pattern) << int(c.cell);
    EXPECT_EQ(cell_byte_of_pattern(c.pattern), c.cell & ~0x11) << int(c.cell);
  }
}

TEST(CellBytes, EveryByteRoundTrips) {
  CellTable t = braille_ascii_table();
  ImportTable imp;
  ExportTable exp;
  build_import_table(&t, &imp);
  build_export_table(&t, &exp);
  for (int b = 0; b < 256; b++) {
    ASSERT_TRUE(imp.known[b]) << b;
    uint8_t c1 = static_cast<uint8_t>(imp.code[b][0]), c2 = static_cast<uint8_t>(imp.code[b][1]);
    ASSERT_GE(c1, 0x20);
    ASSERT_LE(c1, 0x5F);
    ASSERT_GE(exp.byte_of_first[c1], 0);
    EXPECT_EQ(exp.byte_of_first[c1] | (c2 & 0x11), b);
  }
  EXPECT_EQ(std::string(imp.code[0x00], 2), "  ");
  EXPECT_EQ(std::string(imp.code[0x10], 2), " 0");
  EXPECT_EQ(std::string(imp.code[0x08], 2), "A ");
  EXPECT_EQ(std::string(imp.code[0x80], 2), "@ ");
}

TEST(CellBytes, TableFaultsLeaveCellsUnknown) {
  CellTable t = braille_ascii_table();
  t.entries[5] = {};                    // pattern 5 missing
  t.entries[6].character = 'a';         // a character no document may hold
  t.entries[9].character = 'A';         // the character of pattern 1 again
  ImportTable imp;
  build_import_table(&t, &imp);
  EXPECT_FALSE(imp.known[cell_byte_of_pattern(5)]);
  EXPECT_FALSE(imp.known[cell_byte_of_pattern(6) | 0x01]);
  EXPECT_FALSE(imp.known[cell_byte_of_pattern(9)]);
  EXPECT_TRUE(imp.known[cell_byte_of_pattern(1)]);
  EXPECT_TRUE(imp.known[0x11]);
  ExportTable exp;
  build_export_table(&t, &exp);
  EXPECT_EQ(exp.byte_of_first['K'], -1);
  EXPECT_EQ(exp.byte_of_first['A'], cell_byte_of_pattern(1));  // the first entry of a character wins
  EXPECT_EQ(exp.byte_of_first[' '], 0);
}

}  // namespace
