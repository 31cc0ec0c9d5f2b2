// The status field and the screen cursor: the chord-timeout readout, the
// position report on the screen and on the device, and place_cursor.
#include <string>
#include <vector>

#include "editor/display/messages.h"
#include "editor/ground/keyboard.h"
#include "tests/editor/display/display_fixture.h"

namespace display_test {
namespace {

// One scripted key: waiting at once, read once, then nothing more.
int keys_left = 0;
int scripted_read() {
  if (keys_left > 0) keys_left--;
  return 'x';
}
int scripted_waiting() { return keys_left > 0; }
int scripted_line(char*, int) { return -1; }
int scripted_ended() { return 0; }
const KeySource kOneKey = {scripted_read, scripted_waiting, scripted_line, scripted_ended};

class StatusLine : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    keys_left = 1;
    set_key_source(&kOneKey);
  }
  void TearDown() override {
    set_key_source(nullptr);
    DisplayTest::TearDown();
  }
};

TEST_F(StatusLine, ChordTimeoutReadoutInTheUsersUnits) {
  settings.chord_timeout = 3000;
  settings.timeout_scale = 10;
  show_status(STATUS_TIMEOUT);
  EXPECT_EQ(screen(), "\x1b[s\x1b[2;21H300\x1b[0K\x1b[u");
  EXPECT_EQ(message_pending, 1);
}

TEST_F(StatusLine, PositionReportCountsFromOne) {
  set_line("A B \r\n");
  page_no = 2;
  line_no = 4;
  cursor_col = 1;
  show_status(STATUS_POSITION);
  EXPECT_EQ(screen(), "\x1b[s\x1b[2;21HP3-L5-C2\x1b[0K\x1b[u");
  EXPECT_EQ(message_pending, 1);
  EXPECT_TRUE(device_bytes().empty());
  EXPECT_EQ(keys_left, 1) << "no key is waited for without the device";
}

TEST_F(StatusLine, PositionReportOnTheDeviceWaitsForAKeyThenShowsTheLine) {
  settings.device_on = 1;
  settings.display_width = 14;  // two cells of the line, then the position
  set_line("A B C \r\n");
  cursor_col = 0;
  show_status(STATUS_POSITION);
  const std::vector<uint8_t> header = {0xFF, 0xFF, 0x31, 0x00, 14, 0x00};
  std::vector<uint8_t> report = header;
  // A, B, blank, P, 1, L, 1, C, 1 (each cell with a blank second character), padding.
  for (uint8_t b : {0x02, 0x06, 0x00, 0x2E, 0x04, 0x0E, 0x04, 0x22, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00})
    report.push_back(b);
  std::vector<uint8_t> line = header;
  for (uint8_t b : {0x02, 0x06, 0x22}) line.push_back(b);
  for (int i = 0; i < 11; i++) line.push_back(0);
  for (uint8_t b : {0xFF, 0xFF, 0x33, 0x00, 0x02, 0x00, 0x00, 0x11}) line.push_back(b);
  std::vector<uint8_t> expected = report;
  expected.insert(expected.end(), line.begin(), line.end());
  EXPECT_EQ(device_bytes(), expected);
  EXPECT_EQ(keys_left, 0) << "the waiting key was taken";
  EXPECT_EQ(device_param[0], '\0');
  EXPECT_STREQ(line_buffer, "A B C \r\n") << "the line itself is not changed";
}

TEST_F(StatusLine, PlaceCursorRewritesTheCellOnlyWhenOnACell) {
  set_line("A B \r\n");
  show_line(3, 0);
  screen().clear();
  place_cursor(1);
  EXPECT_EQ(screen(), "\x1b[3;3H\x82\xA2\x1b[3;3H");

  screen().clear();
  place_cursor(2);  // after the last cell
  EXPECT_EQ(screen(), "\x1b[3;5H");

  // While the device is used and the text hidden, the cursor only moves.
  settings.device_on = 1;
  settings.show_text = 0;
  screen().clear();
  place_cursor(0);
  EXPECT_EQ(screen(), "\x1b[3;1H\x1b[3;1H");
}

TEST_F(StatusLine, PlaceCursorOnACompactedLineOnlyMoves) {
  // The compacted text no longer lines up with the cells: writing the unit
  // at 2 x col would put another cell's character there.
  compact_display = 1;
  set_line("A   B \r\n");
  show_line(3, 0);
  screen().clear();
  place_cursor(2);
  EXPECT_EQ(screen(), "\x1b[3;5H");
}

}  // namespace
}  // namespace display_test
