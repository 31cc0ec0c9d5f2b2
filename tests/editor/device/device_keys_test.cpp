// The editor's key half of the device protocol: packets taken byte for byte
// from a scripted line, every row of the translation, panning and routing,
// and the waits that take a key from the keyboard or the device.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "editor/app/editor_reset.h"
#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/document/position.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"

namespace {

// The line from the device: bytes waiting now, and bytes that arrive only
// after a number of pauses (a packet that trickles in).
std::deque<uint8_t> line_bytes;
std::deque<uint8_t> late_bytes;
int late_after = 0;
int pauses = 0;

int line_waiting() { return static_cast<int>(line_bytes.size()); }
uint8_t line_take() {
  uint8_t b = line_bytes.front();
  line_bytes.pop_front();
  return b;
}
void line_pause() {
  if (++pauses == late_after) {
    line_bytes.insert(line_bytes.end(), late_bytes.begin(), late_bytes.end());
    late_bytes.clear();
  }
}
const DeviceLink test_link = {line_waiting, line_take, line_pause};

// What the editor sends back (the redisplay after a pan or routing key).
std::vector<uint8_t> sent;
int capture(uint8_t b) {
  sent.push_back(b);
  return 0;
}

// The PC keyboard, scripted.
std::deque<int> pc_keys;
int pc_read() {
  if (pc_keys.empty()) return 0x1B;
  int k = pc_keys.front();
  pc_keys.pop_front();
  return k;
}
int pc_quiet_polls = 0;  // polls that find no key before the keys show
int pc_waiting() {
  if (pc_quiet_polls > 0) {
    --pc_quiet_polls;
    return 0;
  }
  return pc_keys.empty() ? 0 : 1;
}
int pc_line(char* out, int) {
  out[0] = '\0';
  return 0;
}
int pc_ended() { return 0; }
const KeySource test_keys = {pc_read, pc_waiting, pc_line, pc_ended};

std::vector<uint8_t> key_packet(int group, int code, int extra) {
  return {0xFF, 0xFF, 0xF0, 0x00, 0x03, 0x00, static_cast<uint8_t>(group),
          static_cast<uint8_t>(code), static_cast<uint8_t>(extra)};
}

void arrive(const std::vector<uint8_t>& v) { line_bytes.insert(line_bytes.end(), v.begin(), v.end()); }

// A line of n cells ("A " each) with its line break.
void set_line(int cells) {
  std::string s;
  for (int i = 0; i < cells; ++i) s += "A ";
  s += "\r\n";
  ASSERT_TRUE(line_buffer_room(static_cast<int64_t>(s.size())));
  std::strcpy(line_buffer, s.c_str());
}

// The cursor packets among what was sent: each one's position.
std::vector<int> cursor_positions() {
  std::vector<int> v;
  for (size_t i = 0; i + 7 < sent.size(); ++i)
    if (sent[i] == 0xFF && sent[i + 1] == 0xFF && sent[i + 2] == 0x33 && sent[i + 3] == 0 &&
        sent[i + 7] != 0xFF)  // the second packet beyond the line width
      v.push_back(sent[i + 6]);
  return v;
}

class DeviceKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_editor();
    settings.device_on = 1;
    settings.device_keys = 1;
    settings.display_width = 40;
    settings.cells_per_line = 32;
    set_device_link(&test_link);
    set_device_byte_sink(capture);
    set_key_source(&test_keys);
    line_bytes.clear();
    late_bytes.clear();
    late_after = 0;
    pauses = 0;
    sent.clear();
    pc_keys.clear();
    pc_quiet_polls = 0;
    set_line(0);
  }
  void TearDown() override {
    reset_editor();
    set_key_source(nullptr);
  }
};

TEST_F(DeviceKeys, UpAndEscPacketsByteForByte) {
  arrive({0xFF, 0xFF, 0xF0, 0x00, 0x03, 0x00, 0x03, 0x01, 0x00});
  EXPECT_EQ(apply_device_key(device_read_key()), 0);
  EXPECT_EQ(ext_key, 0x48);
  EXPECT_EQ(device_event.group, 3);
  EXPECT_EQ(device_event.code, 1);
  EXPECT_EQ(ProgramMode, MODE_EDIT);

  arrive({0xFF, 0xFF, 0xF0, 0x00, 0x03, 0x00, 0x02, 0x01, 0x00});
  EXPECT_EQ(apply_device_key(device_read_key()), 27);
  EXPECT_EQ(ext_key, 0);
  EXPECT_EQ(ProgramMode, MODE_END);
  EXPECT_TRUE(line_bytes.empty());
}

// Every row of the translation that does not move the cursor.
TEST_F(DeviceKeys, TranslationTable) {
  struct Row {
    int group, code, extra;
    int result, ext, mode;  // mode -1: unchanged (stays MODE_SETTINGS)
  };
  const Row rows[] = {
      {0, 0, 0x40, 0, 0x3C, MODE_EDIT},   {0, 0, 0x80, 0, 0x3D, MODE_INPUT},
      {0, 0, 0x41, 0, 0x3B, -1},          {0, 0, 0x82, 0, 0x3E, MODE_SEARCH},
      {0, 1, 0x40, 0, 0, -1},             // group 0 with a code is ignored
      {1, 0x10, 0, 13, 0, -1},            {1, 0x01, 0x55, 32, 0, -1},
      {2, 0x01, 0, 27, 0, MODE_END},      {2, 0x02, 0, 9, 0, -1},
      {2, 0x04, 0, 0, 0x53, -1},          {2, 0x08, 0, 0, 0x53, -1},
      {2, 0x0C, 0, 0, 0x93, -1},          {2, 0x10, 0, 0, 0x52, -1},
      {2, 0x40, 0, 13, 0, -1},            {2, 0x20, 0, 0, 0, -1},
      {3, 0x01, 0, 0, 0x48, -1},          {3, 0x02, 0, 0, 0x50, -1},
      {3, 0x04, 0, 0, 0x4B, -1},          {3, 0x08, 0, 0, 0x4D, -1},
      {3, 0x05, 0, 0, 0x47, -1},          {3, 0x06, 0, 0, 0x4F, -1},
      {3, 0x09, 0, 0, 0x49, -1},          {3, 0x0A, 0, 0, 0x51, -1},
      {3, 0x03, 0, '/', 0, -1},           {3, 0x0C, 0, '*', 0, -1},
      {3, 0x0D, 0, 13, 0, -1},            {3, 0x07, 0, 0, 0, -1},
      {5, 0x01, 0, 0, 0, -1},             {0xFF, 0xFF, 0xFF, 0, 0, -1},
  };
  for (const Row& r : rows) {
    ProgramMode = MODE_SETTINGS;
    arrive(key_packet(r.group, r.code, r.extra));
    std::string which = std::to_string(r.group) + "/" + std::to_string(r.code) + "/" +
                        std::to_string(r.extra);
    EXPECT_EQ(apply_device_key(device_read_key()), r.result) << which;
    EXPECT_EQ(ext_key, r.ext) << which;
    EXPECT_EQ(ProgramMode, r.mode < 0 ? MODE_SETTINGS : r.mode) << which;
    EXPECT_EQ(device_event.group, r.group) << which;
    EXPECT_TRUE(sent.empty()) << which;  // nothing redisplayed on an empty line
  }
}

TEST_F(DeviceKeys, ChordKeepsDotsOneToSix) {
  struct Case {
    int code;
    int chord;
  };
  // 0x03 is dot 7 with dot 1; 0x13 adds dot 8; 0xFE is dots 1 to 6.
  const Case cases[] = {{0x03, 0x02}, {0x13, 0x02}, {0xFE, 0xEE}, {0x11, 0x00}, {0xEE, 0xEE}};
  for (const Case& c : cases) {
    arrive(key_packet(1, c.code, 0));
    EXPECT_EQ(apply_device_key(device_read_key()), 0) << c.code;
    EXPECT_EQ(device_chord, c.chord) << c.code;
    EXPECT_EQ(ext_key, 0);
  }
  arrive(key_packet(1, 0x10, 0));  // the Enter key is not a chord
  EXPECT_EQ(apply_device_key(device_read_key()), 13);
  EXPECT_EQ(device_chord, 0);
}

TEST_F(DeviceKeys, KeysOffDiscardsEverythingWaiting) {
  settings.device_keys = 0;
  arrive(key_packet(2, 1, 0));
  arrive(key_packet(3, 1, 0));
  EXPECT_EQ(apply_device_key(device_read_key()), 0);
  EXPECT_TRUE(line_bytes.empty());
  EXPECT_EQ(ProgramMode, MODE_EDIT);
  EXPECT_EQ(ext_key, 0);
  EXPECT_EQ(device_event.group, 0);
}

TEST_F(DeviceKeys, DeviceOffLeavesTheBytes) {
  settings.device_on = 0;
  arrive(key_packet(2, 1, 0));
  EXPECT_EQ(apply_device_key(device_read_key()), 0);
  EXPECT_EQ(line_bytes.size(), 9u);
  EXPECT_EQ(ProgramMode, MODE_EDIT);
}

TEST_F(DeviceKeys, WrongHeaderDiscardsEverythingWaiting) {
  arrive({0xFF, 0xFF, 0xF0, 0x00, 0x04, 0x00, 2, 1, 0, 0});  // length 4: not a key packet
  arrive(key_packet(2, 1, 0));
  EXPECT_EQ(apply_device_key(device_read_key()), 0);
  EXPECT_TRUE(line_bytes.empty());
  EXPECT_EQ(ProgramMode, MODE_EDIT);
  EXPECT_EQ(device_event.group, 0);
}

TEST_F(DeviceKeys, PacketThatTricklesInIsTakenWhole) {
  std::vector<uint8_t> p = key_packet(2, 1, 0);
  arrive({p[0], p[1], p[2]});
  late_bytes.assign(p.begin() + 3, p.end());
  late_after = DEVICE_PACKET_PAUSES / 2;
  EXPECT_EQ(apply_device_key(device_read_key()), 27);
  EXPECT_EQ(ProgramMode, MODE_END);
}

TEST_F(DeviceKeys, PacketThatStopsShortIsDroppedAndTheNextOneRead) {
  std::vector<uint8_t> p = key_packet(3, 1, 0);
  arrive({p.begin(), p.begin() + 7});  // header and the group only
  EXPECT_EQ(apply_device_key(device_read_key()), 0);
  EXPECT_EQ(device_event.group, 0);
  EXPECT_EQ(ext_key, 0);
  EXPECT_TRUE(line_bytes.empty());
  EXPECT_LE(pauses, DEVICE_PACKET_PAUSES);

  arrive(key_packet(3, 2, 0));
  EXPECT_EQ(apply_device_key(device_read_key()), 0);
  EXPECT_EQ(ext_key, 0x50);
}

// Lines of any length (other programs write lines far longer than typing
// may make them).
TEST_F(DeviceKeys, SetsLineCellsFromTheLine) {
  for (int cells : {7, 40000}) {
    set_line(cells);
    line_cells = 0;
    arrive(key_packet(3, 1, 0));
    apply_device_key(device_read_key());
    EXPECT_EQ(line_cells, cells);
  }
}

TEST_F(DeviceKeys, PanningOnAShortLineDoesNothing) {
  set_line(10);
  cursor_col = 4;
  for (int extra : {1, 2, 4, 8}) {
    arrive(key_packet(0, 0, extra));
    EXPECT_EQ(apply_device_key(device_read_key()), 0);
    EXPECT_EQ(cursor_col, 4);
  }
  EXPECT_TRUE(sent.empty());
  arrive(key_packet(0, 0, 0x80));  // the function keys still work
  apply_device_key(device_read_key());
  EXPECT_EQ(ProgramMode, MODE_INPUT);
  EXPECT_EQ(ext_key, 0x3D);
}

TEST_F(DeviceKeys, PanningOnALongLine) {
  set_line(100);
  cursor_col = 5;
  struct Step {
    int extra;
    int col;     // cursor_col after the key
    int shown;   // cursor position on the display
  };
  const Step steps[] = {
      {2, 45, 5}, {8, 85, 5}, {2, 100, 20},  // stops after the last cell
      {1, 60, 20}, {4, 20, 20}, {1, 0, 0},   // stops at the first cell
      {0x40, 0, 0},                          // another group-0 key redisplays in place
  };
  for (const Step& s : steps) {
    sent.clear();
    arrive(key_packet(0, 0, s.extra));
    EXPECT_EQ(apply_device_key(device_read_key()), 0);
    EXPECT_EQ(cursor_col, s.col) << "extra " << s.extra;
    EXPECT_EQ(cursor_positions(), std::vector<int>{s.shown}) << "extra " << s.extra;
  }
}

TEST_F(DeviceKeys, PanningFarAlongAVeryLongLine) {
  set_line(40000);
  cursor_col = 39990;
  arrive(key_packet(0, 0, 1));
  apply_device_key(device_read_key());
  EXPECT_EQ(cursor_col, 39950);
  arrive(key_packet(0, 0, 8));
  apply_device_key(device_read_key());
  EXPECT_EQ(cursor_col, 39990);
  arrive(key_packet(0, 0, 2));
  apply_device_key(device_read_key());
  EXPECT_EQ(cursor_col, 40000);
}

TEST_F(DeviceKeys, PanOnALineAsLongAsTheDisplay) {
  set_line(40);
  cursor_col = 3;
  arrive(key_packet(0, 0, 2));
  apply_device_key(device_read_key());
  EXPECT_EQ(cursor_col, 40);
}

// Routing keys stand over the cells of the window shown.
TEST_F(DeviceKeys, Routing) {
  struct Case {
    int cells, col, key;
    int new_col;
  };
  const Case cases[] = {
      {3, 0, 5, 3},      // past the end: after the last cell
      {3, 2, 1, 0},
      {30, 0, 12, 11},
      {60, 45, 3, 42},   // second window shown (cells 40 to 59)
      {60, 45, 30, 60},  // past the end of the second window's cells
      {60, 10, 40, 39},
      {40000, 35010, 5, 35004},    // far along a line longer than typing makes
      {100000, 99990, 40, 99999},
  };
  for (const Case& c : cases) {
    set_line(c.cells);
    cursor_col = c.col;
    sent.clear();
    arrive(key_packet(4, c.key, 0));
    EXPECT_EQ(apply_device_key(device_read_key()), 0);
    EXPECT_EQ(cursor_col, c.new_col) << c.cells << " cells, key " << c.key;
    EXPECT_EQ(cursor_positions().size(), 1u) << "redisplayed";
  }
  set_line(10);
  cursor_col = 4;
  sent.clear();
  arrive(key_packet(4, 0, 0));  // there is no routing key 0
  apply_device_key(device_read_key());
  EXPECT_EQ(cursor_col, 4);
  EXPECT_TRUE(sent.empty());
}

// Reading a key only says what it asks; the state changes when it is applied.
TEST_F(DeviceKeys, ReadingChangesNothingUntilTheKeyIsApplied) {
  set_line(60);
  cursor_col = 45;
  ProgramMode = MODE_INPUT;
  settings.insert_mode = 0;
  struct Case {
    std::vector<uint8_t> packet;
    const char* what;
  };
  const Case cases[] = {
      {key_packet(4, 3, 0), "routing"},      {key_packet(0, 0, 2), "pan"},
      {key_packet(2, 0x01, 0), "Esc"},       {key_packet(2, 0x10, 0), "Ins"},
      {key_packet(0, 0, 0x40), "F2"},
  };
  for (const Case& c : cases) {
    sent.clear();
    ext_key = 0x77;
    line_cells = 0;
    arrive(c.packet);
    DeviceKeyAction a = device_read_key();
    EXPECT_TRUE(a.taken) << c.what;
    EXPECT_EQ(cursor_col, 45) << c.what;
    EXPECT_EQ(ProgramMode, MODE_INPUT) << c.what;
    EXPECT_EQ(settings.insert_mode, 0) << c.what;
    EXPECT_EQ(ext_key, 0x77) << c.what;
    EXPECT_EQ(line_cells, 0) << c.what;
    EXPECT_TRUE(sent.empty()) << c.what;
  }
}

TEST_F(DeviceKeys, InsKeyTogglesInsertMode) {
  settings.insert_mode = 0;
  arrive(key_packet(2, 0x10, 0));
  apply_device_key(device_read_key());
  EXPECT_EQ(settings.insert_mode, 1);
  EXPECT_EQ(ext_key, 0x52);
  arrive(key_packet(2, 0x10, 0));
  apply_device_key(device_read_key());
  EXPECT_EQ(settings.insert_mode, 0);
}

TEST_F(DeviceKeys, FlushTakesEverything) {
  arrive(key_packet(2, 1, 0));
  arrive({1, 2, 3});
  device_flush();
  EXPECT_TRUE(line_bytes.empty());
  EXPECT_EQ(ProgramMode, MODE_EDIT);
}

TEST_F(DeviceKeys, AnyKeyTakesTheDeviceOrTheKeyboard) {
  arrive({0xFF, 0x00, 0x01});    // garbage: refused, not a key
  pc_keys = {'x'};
  pc_quiet_polls = 1;
  EXPECT_EQ(get_any_key(), 'x');

  arrive(key_packet(1, 0x10, 0));  // the device's Enter
  EXPECT_EQ(get_any_key(), 13);
  arrive(key_packet(2, 0x01, 0));  // the device's Esc
  EXPECT_EQ(get_any_key(), 27);
  EXPECT_EQ(ProgramMode, MODE_END);
  arrive(key_packet(3, 0x02, 0));  // Down
  EXPECT_EQ(get_any_key(), 0);
  EXPECT_EQ(ext_key, 0x50);
}

TEST_F(DeviceKeys, FlushAnyKeyWaitsForEitherThenDiscardsBoth) {
  arrive(key_packet(3, 1, 0));
  arrive(key_packet(3, 2, 0));
  pc_keys = {};
  flush_any_key(1);
  EXPECT_TRUE(line_bytes.empty());

  pc_keys = {'a', 'b'};
  arrive(key_packet(3, 1, 0));
  flush_any_key(1);
  EXPECT_TRUE(pc_keys.empty());
  EXPECT_TRUE(line_bytes.empty());
}

}  // namespace
