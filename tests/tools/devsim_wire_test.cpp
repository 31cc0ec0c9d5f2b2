// The device's side of the protocol as the simulator and the end-to-end
// tests use it: key packets, following the editor's packets, dot layouts,
// and the simulator's keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "tests/support/temp_dir.h"
#include "tools/devsim/device_wire.h"
#include "tools/devsim/sim_keys.h"
#include "tools/devsim/sim_link.h"

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list) v.push_back(static_cast<uint8_t>(b));
  return v;
}

std::vector<uint8_t> cells_packet(const std::vector<uint8_t>& cells) {
  std::vector<uint8_t> v = bytes({0xFF, 0xFF, 0x31, 0x00});
  v.push_back(static_cast<uint8_t>(cells.size() & 0xFF));
  v.push_back(static_cast<uint8_t>(cells.size() >> 8));
  v.insert(v.end(), cells.begin(), cells.end());
  return v;
}

struct Device {
  SimDisplay display;
  SimReceiver receiver;
  Device() {
    sim_display_reset(&display);
    sim_receiver_reset(&receiver);
  }
  int feed(const std::vector<uint8_t>& v) {
    return sim_receive(&receiver, &display, v.data(), static_cast<int>(v.size()));
  }
  std::string text(int layout = SIM_LAYOUT_DOTBYTE) const {
    char out[2 * SIM_DISPLAY_CAP + 1];
    sim_display_text(&display, layout, out);
    return out;
  }
};

TEST(DevsimPackets, KeyPacketIsHeaderThenGroupCodeExtra) {
  uint8_t p[SIM_KEY_PACKET_LEN];
  sim_key_packet(DeviceEvent{3, 1, 0}, p);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 9), bytes({0xFF, 0xFF, 0xF0, 0x00, 0x03, 0x00, 3, 1, 0}));
}

TEST(DevsimPackets, BlankLineAndCursorAsTheEditorSendsThem) {
  Device dev;
  std::vector<uint8_t> stream = cells_packet(std::vector<uint8_t>(40, 0));
  std::vector<uint8_t> cursor = bytes({0xFF, 0xFF, 0x33, 0x00, 0x02, 0x00, 0x00, 0x11});
  stream.insert(stream.end(), cursor.begin(), cursor.end());
  EXPECT_EQ(dev.feed(stream), 2);
  EXPECT_EQ(dev.display.width, 40);
  EXPECT_EQ(dev.text(), std::string(80, ' '));
  EXPECT_EQ(dev.display.cursor, 0);
  EXPECT_EQ(dev.display.cursor_dots, 0x11);
}

TEST(DevsimPackets, PacketsSplitAcrossReadsAndNoiseBetweenThem) {
  Device dev;
  // "A" (dot 1) and "B" (dots 1 2) as DotBytes, fed a byte at a time, with
  // stray bytes and an unknown command before them.
  std::vector<uint8_t> stream = bytes({0x00, 0xFF, 0x12, 0xFF, 0xFF, 0x77, 0x00, 0x01, 0x00, 0x05});
  std::vector<uint8_t> cells = cells_packet({0x02, 0x06});
  stream.insert(stream.end(), cells.begin(), cells.end());
  int done = 0;
  for (uint8_t b : stream) done += dev.feed({b});
  EXPECT_EQ(done, 1);
  EXPECT_EQ(dev.text(), "A B ");
  EXPECT_GT(dev.receiver.stray_bytes, 0);
}

TEST(DevsimPackets, TwoCursorPacketsLeaveTheFullCell) {
  Device dev;
  EXPECT_EQ(dev.feed(bytes({0xFF, 0xFF, 0x33, 0x00, 0x02, 0x00, 5, 0x11,
                            0xFF, 0xFF, 0x33, 0x00, 0x02, 0x00, 5, 0xFF})), 2);
  EXPECT_EQ(dev.display.cursor, 5);
  EXPECT_EQ(dev.display.cursor_dots, 0xFF);
  EXPECT_EQ(dev.display.cursor_packets, 2);
}

// Each dot alone, in both layouts: the bit it takes, the cell code a
// document holds, and the Unicode cell.
TEST(DevsimDots, EachDotInBothLayouts) {
  struct Case {
    int dot;
    uint8_t dot_byte;
    uint8_t column_byte;
    const char* code;
  };
  const Case cases[] = {
      {1, 0x02, 0x01, "A "}, {2, 0x04, 0x02, "1 "}, {3, 0x08, 0x04, "' "},
      {4, 0x20, 0x10, "@ "}, {5, 0x40, 0x20, "\" "}, {6, 0x80, 0x40, ", "},
      {7, 0x01, 0x08, " !"}, {8, 0x10, 0x80, " 0"},
  };
  for (const Case& c : cases) {
    uint8_t dots = static_cast<uint8_t>(1u << (c.dot - 1));
    EXPECT_EQ(sim_byte_of(dots, SIM_LAYOUT_DOTBYTE), c.dot_byte) << "dot " << c.dot;
    EXPECT_EQ(sim_byte_of(dots, SIM_LAYOUT_COLUMN), c.column_byte) << "dot " << c.dot;
    EXPECT_EQ(sim_dots_of(c.dot_byte, SIM_LAYOUT_DOTBYTE), dots);
    EXPECT_EQ(sim_dots_of(c.column_byte, SIM_LAYOUT_COLUMN), dots);
    char code[2];
    sim_cell_code(dots, code);
    EXPECT_EQ(std::string(code, 2), c.code) << "dot " << c.dot;
  }
  for (int b = 0; b < 256; ++b)
    for (int layout : {SIM_LAYOUT_DOTBYTE, SIM_LAYOUT_COLUMN})
      ASSERT_EQ(sim_byte_of(sim_dots_of(static_cast<uint8_t>(b), layout), layout), b);
}

TEST(DevsimDots, UnicodeCells) {
  char out[3];
  sim_braille_utf8(0x00, out);
  EXPECT_EQ(std::string(out, 3), "\u2800");
  sim_braille_utf8(0xFF, out);
  EXPECT_EQ(std::string(out, 3), "\u28FF");
  sim_braille_utf8(0x0B, out);  // dots 1 2 4
  EXPECT_EQ(std::string(out, 3), "\u280B");
}

SimKey decode(const std::string& s, bool at_pause = false, int* used = nullptr) {
  SimKey k{};
  int n = sim_decode_key(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()),
                         at_pause, &k);
  if (used) *used = n;
  return k;
}

TEST(DevsimKeys, TerminalSequences) {
  struct Case {
    std::string in;
    int kind;
  };
  const Case cases[] = {
      {"\x1b[A", SIMKEY_UP},     {"\x1bOB", SIMKEY_DOWN},  {"\x1b[D", SIMKEY_LEFT},
      {"\x1b[C", SIMKEY_RIGHT},  {"\x1b[H", SIMKEY_HOME},  {"\x1b[4~", SIMKEY_END},
      {"\x1b[5~", SIMKEY_PGUP},  {"\x1b[6~", SIMKEY_PGDN}, {"\x1b[2~", SIMKEY_INS},
      {"\x1b[3~", SIMKEY_DEL},   {"\x1b[3;5~", SIMKEY_CTRL_DEL},
      {"\x1bOP", SIMKEY_F1},     {"\x1b[12~", SIMKEY_F2},  {"\x1bOR", SIMKEY_F3},
      {"\x1bOS", SIMKEY_F4},     {"\x1b[24~", SIMKEY_UNKNOWN},
  };
  for (const Case& c : cases) {
    int used = 0;
    SimKey k = decode(c.in, false, &used);
    EXPECT_EQ(k.kind, c.kind) << c.in.substr(1);
    EXPECT_EQ(used, static_cast<int>(c.in.size())) << c.in.substr(1);
  }
  int used = -1;
  decode("\x1b[1", false, &used);
  EXPECT_EQ(used, 0);  // incomplete: read more
  decode("\x1b", false, &used);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(decode("\x1b", true).kind, SIMKEY_ESC);
  // An unfinished sequence is dropped whole once no more bytes come.
  for (const char* unfinished : {"\x1b[", "\x1b[12;", "\x1bO"}) {
    SimKey k = decode(unfinished, true, &used);
    EXPECT_EQ(k.kind, SIMKEY_UNKNOWN) << unfinished + 1;
    EXPECT_EQ(used, static_cast<int>(std::strlen(unfinished)));
  }
  SimKey click = decode("\x1b[<0;7;3M");
  EXPECT_EQ(click.kind, SIMKEY_CLICK);
  EXPECT_EQ(click.x, 7);
  EXPECT_EQ(click.y, 3);
  EXPECT_EQ(decode("\x1b[<0;7;3m").kind, SIMKEY_UNKNOWN);  // the release
}

// Types keys into a fresh keyboard; returns the events sent.
std::vector<DeviceEvent> type(const std::string& keys) {
  SimKeyboard kb{};
  std::vector<DeviceEvent> sent;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(keys.data());
  int n = static_cast<int>(keys.size());
  while (n > 0) {
    SimKey k{};
    int used = sim_decode_key(p, n, true, &k);
    p += used;
    n -= used;
    DeviceEvent e{};
    if (sim_key_action(&kb, k, &e) == SIMACT_SEND) sent.push_back(e);
  }
  return sent;
}

std::string events(const std::vector<DeviceEvent>& v) {
  std::string s;
  char buf[32];
  for (const DeviceEvent& e : v) {
    std::snprintf(buf, sizeof buf, "%u/%02X/%02X ", e.group, e.code, e.extra);
    s += buf;
  }
  return s;
}

TEST(DevsimKeys, ChordsAndKeysBecomeDeviceEvents) {
  struct Case {
    std::string keys;
    std::string sent;
  };
  const Case cases[] = {
      {"fd ", "1/06/00 "},          // dots 1 2 gathered, sent as one DotByte chord
      {"df\r", "1/06/00 "},         // Enter also sends a gathered chord
      {"af ", "1/03/00 "},          // dot 7 with dot 1
      {"jkl;", ""},                 // nothing sent until space or Enter
      {" ", "1/01/00 "},            // space alone: the device's space key (dot 7)
      {"\r", "1/10/00 "},           // Enter alone: the device's Enter key (dot 8)
      {"f\x7f ", "1/01/00 "},       // Backspace forgets the chord
      {"\x1b[A\x1b[B\x1b[D\x1b[C", "3/01/00 3/02/00 3/04/00 3/08/00 "},
      {"\x1b[H\x1b[F\x1b[5~\x1b[6~/*=", "3/05/00 3/06/00 3/09/00 3/0A/00 3/03/00 3/0C/00 3/0D/00 "},
      {"\x1b\t\x1b[3~\x1b[2~xe", "2/01/00 2/02/00 2/04/00 2/10/00 2/0C/00 2/40/00 "},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS[]", "0/00/41 0/00/40 0/00/80 0/00/82 0/00/01 0/00/02 "},
      {"r12\r", "4/0C/00 "},        // routing key 12
      {"r0\r", ""},                 // there is no routing key 0
      {"r5\x7f" "f ", "1/02/00 "},  // Backspace leaves the routing number
  };
  for (const Case& c : cases) EXPECT_EQ(events(type(c.keys)), c.sent) << c.keys;
}

TEST(DevsimKeys, CtrlCQuits) {
  SimKeyboard kb{};
  SimKey k{};
  k.kind = SIMKEY_CHAR;
  k.ch = 0x03;
  DeviceEvent e{};
  EXPECT_EQ(sim_key_action(&kb, k, &e), SIMACT_QUIT);
}

// The listening socket's path: taken over only from a listener that has
// gone, and given back only while nobody else listens there.
TEST(SimLink, ListensOnlyWhereNothingElseIs) {
  zodi_test::TempDir dir;
  std::string path = dir.file("dev.sock");

  ASSERT_TRUE(zodi_test::write_file(path, "keep"));
  errno = 0;
  EXPECT_EQ(sim_listen(path.c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(zodi_test::read_file(path), "keep");
  unlink(path.c_str());

  int first = sim_listen(path.c_str());
  ASSERT_GE(first, 0);
  errno = 0;
  EXPECT_EQ(sim_listen(path.c_str()), -1) << "a live listener's path was taken";
  EXPECT_EQ(errno, EADDRINUSE);

  // A listener that went without removing its socket leaves a stale one.
  sim_close(first);
  int second = sim_listen(path.c_str());
  ASSERT_GE(second, 0) << std::strerror(errno);
  // The first listener's late clean-up leaves the second's socket.
  sim_unlisten(-1, path.c_str());
  struct stat st;
  EXPECT_EQ(lstat(path.c_str(), &st), 0);
  sim_unlisten(second, path.c_str());
  EXPECT_NE(lstat(path.c_str(), &st), 0);

  // Something put at the path meanwhile is not removed.
  int third = sim_listen(path.c_str());
  ASSERT_GE(third, 0);
  unlink(path.c_str());
  ASSERT_TRUE(zodi_test::write_file(path, "other"));
  sim_unlisten(third, path.c_str());
  EXPECT_EQ(zodi_test::read_file(path), "other");
}

// A peer that stops reading holds a writer no longer than the bound: the
// line counts as closed, and whatever fitted was written.
TEST(SimLink, WriteToAPeerThatReadsNothingEnds) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::vector<uint8_t> lots(16 << 20, 0x55);
  EXPECT_EQ(sim_write(pair[0], lots.data(), static_cast<int>(lots.size())), -1);
  uint8_t one = 0x2A;
  std::signal(SIGPIPE, SIG_IGN);  // as the simulator and the bridge have it
  sim_close(pair[1]);
  EXPECT_EQ(sim_write(pair[0], &one, 1), -1);  // and a closed one at once
  sim_close(pair[0]);
}

// Only a terminal is a line: a file named by mistake keeps its bytes.
TEST(SimLink, OpensOnlyATerminalAsTheLine) {
  zodi_test::TempDir dir;
  std::string file = dir.file("book.zdi");
  ASSERT_TRUE(zodi_test::write_file(file, "keep"));
  errno = 0;
  EXPECT_EQ(sim_open_line(file.c_str()), -1);
  EXPECT_EQ(errno, ENOTTY);
  EXPECT_EQ(zodi_test::read_file(file), "keep");

  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int line = sim_open_line(ptsname(master));
  ASSERT_GE(line, 0);
  const uint8_t key[3] = {0xFF, 0xFF, 0x07};
  EXPECT_EQ(sim_write(line, key, 3), 0);
  uint8_t got[3] = {};
  EXPECT_EQ(read(master, got, 3), 3);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(key, key + 3));  // raw: no byte changed
  sim_close(line);
  close(master);
}

}  // namespace
