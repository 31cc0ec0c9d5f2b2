// Quick moves on a 127-cell display at 9600 baud send more than the line
// can carry: every packet still reaches the device whole (a cells packet of
// exactly 127 cells, a cursor packet of two bytes, nothing cut), and once
// the keys stop the display shows the newest line and cursor by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/device_player.h"

namespace {

using namespace device_e2e;

// Splits the bytes into packets of the editor's two kinds; false at the
// first byte that does not begin a whole one.
::testing::AssertionResult whole_packets(const std::vector<uint8_t>& b, int width, int* cells_packets) {
  size_t i = 0;
  *cells_packets = 0;
  while (i < b.size()) {
    if (b.size() - i < 6 || b[i] != 0xFF || b[i + 1] != 0xFF || b[i + 3] != 0x00)
      return ::testing::AssertionFailure() << "no packet header at byte " << i;
    size_t length = b[i + 4] | (b[i + 5] << 8);
    bool cells = b[i + 2] == 0x31 && length == static_cast<size_t>(width);
    bool cursor = b[i + 2] == 0x33 && length == 2;
    if (!cells && !cursor) return ::testing::AssertionFailure() << "a header of no whole packet at byte " << i;
    if (b.size() - i - 6 < length) return ::testing::AssertionFailure() << "a cut packet at the end, byte " << i;
    for (size_t k = i + 6; k < i + 6 + length; ++k)
      if (b[k] == 0xFF && cells) return ::testing::AssertionFailure() << "a header inside cells at byte " << k;
    if (cells) ++*cells_packets;
    i += 6 + length;
  }
  return ::testing::AssertionSuccess();
}

TEST(DeviceWholePackets, QuickMovesAt9600BaudNeverCutAPacket) {
  zodi_test::EditorFolder folder;
  std::string line;
  for (int i = 0; i < 200; ++i) line += i % 2 ? "B " : "A ";
  std::string doc = folder.file("book.zdi");
  ASSERT_TRUE(zodi_test::write_file(doc, zodi_test::make_document(line + "\r\n", 99)));
  ASSERT_TRUE(zodi_test::write_file(folder.config(), "-x=1\r\n-y=1\r\n-z=127\r\n"));
  std::string socket = folder.file("device.sock");
  DevicePlayer device(socket);
  ASSERT_TRUE(device.listening());
  zodi_test::RunOptions o = editor_options(folder, doc, socket);
  o.env.erase("ZODI_COM1_PACE");  // the line at its baud rate
  zodi_test::PtyRunner editor;
  ASSERT_TRUE(editor.start(o));
  ASSERT_TRUE(device.accept(&editor));
  ASSERT_TRUE(device.wait_display(&editor, padded(line, 127), 0, 15000));

  std::string moves;
  for (int i = 0; i < 50; ++i) moves += zodi_test::keys::kRight;
  editor.send(moves);
  EXPECT_TRUE(device.wait_display(&editor, padded(line, 127), 50, 20000));
  int cells_packets = 0;
  EXPECT_TRUE(whole_packets(device.raw(), 127, &cells_packets));
  EXPECT_LT(cells_packets, 1 + 50) << "superseded lines are dropped, not queued";
  editor.send(zodi_test::keys::kEsc);
  EXPECT_EQ(editor.wait_exit(15000), 0);
}

}  // namespace
