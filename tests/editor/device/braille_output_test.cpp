// The device window and packets: the bytes queued for the device by
// refresh_braille, device_cursor and send_cell_text, both cell layouts, and
// what happens when the transmit ring has no room for a packet.
#include <string>
#include <vector>

#include "common/document_file.h"
#include "tests/editor/display/display_fixture.h"

namespace display_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
Bytes repeat(uint8_t b, int n) { return Bytes(static_cast<size_t>(n), b); }
Bytes cells_header(uint8_t width) { return {0xFF, 0xFF, 0x31, 0x00, width, 0x00}; }
Bytes cursor_packet(uint8_t pos, uint8_t pattern) { return {0xFF, 0xFF, 0x33, 0x00, 0x02, 0x00, pos, pattern}; }

class BrailleOutput : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    settings.device_on = 1;
    settings.display_width = 40;
  }
};

TEST_F(BrailleOutput, CellBytesInBothLayouts) {
  struct Dots {
    const char* cell;
    uint8_t dot_byte, column_byte;
  };
  const Dots cases[] = {
      {"A ", 0x02, 0x01},  // dot 1
      {"A!", 0x03, 0x09},  // dot 1, dot 7
      {" 0", 0x10, 0x80},  // dot 8 alone
      {" !", 0x01, 0x08},  // dot 7 alone
      {"B1", 0x17, 0x8B},  // dots 1 2 7 8
      {"# ", 0xE8, 0x74},  // dots 3 4 5 6
      {"= ", 0x00, 0x00},  // no CellTable entry: a blank cell
      {"=1", 0x00, 0x00},  // ... even with dots 7 and 8
  };
  for (const Dots& d : cases) {
    for (int layout : {0, 1}) {
      settings.dot_layout = static_cast<int16_t>(layout);
      char text[8] = {};
      std::memcpy(text, d.cell, 2);
      uint8_t b = cell_to_dots(cell_table(), text, settings.dot_layout);
      EXPECT_EQ(b, layout == 0 ? d.dot_byte : d.column_byte) << d.cell << " layout " << layout;
      EXPECT_EQ(text[0], d.cell[0]);
      EXPECT_EQ(text[1], '\0') << "the second character is removed";
    }
  }
}

TEST_F(BrailleOutput, WholeStringConvertsInPlace) {
  char text[] = "A B!# \r\n";
  EXPECT_EQ(cells_to_dots(cell_table(), text, settings.dot_layout), 3);
  EXPECT_EQ(Bytes(text, text + 3), (Bytes{0x02, 0x07, 0xE8}));
  EXPECT_STREQ(text + 3, "\r\n");
}

TEST_F(BrailleOutput, BlankLineSendsFortyBlankCellsAndTheCursor) {
  set_line("\r\n");
  cursor_col = 0;
  refresh_braille(0);
  EXPECT_EQ(device_bytes(), cat({cells_header(0x28), repeat(0x00, 40), cursor_packet(0, 0x11)}));
}

TEST_F(BrailleOutput, WindowHoldingTheCursorIsPaddedWithBlankCells) {
  std::string line;
  for (int i = 0; i < 40; i++) line += "A ";
  for (int i = 0; i < 20; i++) line += "B ";
  set_line(line + "\r\n");
  settings.cells_per_line = 60;
  cursor_col = 45;
  refresh_braille(45);
  EXPECT_EQ(device_bytes(), cat({cells_header(40), repeat(0x06, 20), repeat(0x00, 20), cursor_packet(5, 0x11)}));

  device_bytes().clear();
  settings.dot_layout = 1;
  cursor_col = 39;
  refresh_braille(39);
  EXPECT_EQ(device_bytes(), cat({cells_header(40), repeat(0x01, 40), cursor_packet(39, 0x88)}));
}

// A line far longer than typing makes (other programs write such lines):
// the window is the one that holds the cursor, however far along it is.
TEST_F(BrailleOutput, WindowFarAlongAVeryLongLine) {
  std::string line;
  for (int i = 0; i < 40000; i++) line += "A ";
  for (int i = 0; i < 10; i++) line += "B ";
  line += "\r\n";
  ASSERT_TRUE(line_buffer_room(static_cast<int64_t>(line.size())));
  std::memcpy(line_buffer, line.c_str(), line.size() + 1);
  line_cells = count_cells(line_buffer);
  settings.cells_per_line = 99;
  cursor_col = 40005;
  refresh_braille(cursor_col);
  EXPECT_EQ(device_bytes(), cat({cells_header(40), repeat(0x06, 10), repeat(0x00, 30), cursor_packet(5, 0x11),
                                 cursor_packet(5, 0xFF)}));
}

TEST_F(BrailleOutput, CursorAtTheLineWidthSendsASecondPacketWithAllDots) {
  std::string line;
  for (int i = 0; i < 32; i++) line += "A ";
  set_line(line + "\r\n");
  settings.cells_per_line = 32;
  cursor_col = 32;
  device_cursor(32);
  EXPECT_EQ(device_bytes(), cat({cursor_packet(32, 0x11), cursor_packet(32, 0xFF)}));
}

TEST_F(BrailleOutput, PacketHeaderFromTheTemplates) {
  uint8_t header[6];
  settings.display_width = 20;
  packet_header(header, DEVICE_CELLS_TEMPLATE);
  EXPECT_EQ(Bytes(header, header + 6), cells_header(20));
  packet_header(header, DEVICE_CURSOR_TEMPLATE);
  EXPECT_EQ(Bytes(header, header + 6), (Bytes{0xFF, 0xFF, 0x33, 0x00, 0x02, 0x00}));
}

// A packet the ring cannot take whole is held, never cut: only the newest
// line and cursor are kept, and they go whole once there is room.
TEST_F(BrailleOutput, APacketIsNeverCutAndTheNewestGoesWhenThereIsRoom) {
  set_line("A B \r\n");
  device_room() = 6 + 10;  // less than a cells packet of 40 cells
  cursor_col = 0;
  refresh_braille(0);
  EXPECT_TRUE(device_bytes().empty()) << "nothing of a packet that does not fit";
  EXPECT_TRUE(braille_holding());
  cursor_col = 1;
  refresh_braille(1);  // newer: the first window and cursor are superseded
  EXPECT_TRUE(device_bytes().empty());
  EXPECT_EQ(braille_catch_up(), 10) << "asks to be tried again soon";
  device_room() = -1;
  EXPECT_EQ(braille_catch_up(), -1);
  EXPECT_EQ(device_bytes(), cat({cells_header(40), {0x02, 0x06}, repeat(0x00, 38), cursor_packet(1, 0x11)}));
  EXPECT_FALSE(braille_holding());

  // Room for the cells but not the cursor: the cells go, the cursor waits.
  device_bytes().clear();
  device_room() = 46;
  cursor_col = 0;
  refresh_braille(0);
  EXPECT_EQ(device_bytes(), cat({cells_header(40), {0x02, 0x06}, repeat(0x00, 38)}));
  device_room() = 8;
  EXPECT_EQ(braille_catch_up(), -1);
  EXPECT_EQ(device_bytes().size(), 46u + 8u);

  // device_send itself still stops at the first byte refused.
  device_room() = 4;
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  device_bytes().clear();
  EXPECT_EQ(device_send(5, five), 1) << "one byte was not queued";
}

TEST_F(BrailleOutput, NothingIsSentWithoutAUsableDevice) {
  set_line("A B \r\n");
  settings.device_on = 0;
  refresh_braille(0);
  device_cursor(0);
  char text[BRAILLE_WINDOW_CAP] = "A ";
  EXPECT_EQ(send_cell_text(text, sizeof text), BRAILLE_NOT_SENT);
  settings.device_on = 1;
  for (int width : {0, -3, 128}) {
    settings.display_width = static_cast<int16_t>(width);
    refresh_braille(1);
  }
  EXPECT_TRUE(device_bytes().empty());
}

TEST_F(BrailleOutput, ShowLineRefreshesTheDeviceForTheCursor) {
  set_line("A B \r\n");
  settings.display_width = 2;
  cursor_col = 1;
  show_line(3, 0);
  EXPECT_EQ(device_bytes(), cat({cells_header(2), {0x02, 0x06}, cursor_packet(1, 0x11)}));
}

}  // namespace
}  // namespace display_test
