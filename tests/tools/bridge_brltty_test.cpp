// The bridge end to end with a real BRLTTY: the test starts brltty with its
// virtual display driver on a private socket and its BrlAPI server on
// 127.0.0.1 without authorization (no system configuration, no screen
// driver, no speech, no alert tunes), plays the virtual display over the driver's text
// protocol, runs the bridge and the editor, and reads the editor's line as
// the display's cells while it moves, types, routes, saves and ends.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"
#include "tools/devsim/device_wire.h"

using zodi_test::PtyRunner;
using zodi_test::RunOptions;

namespace {

constexpr int kWaitMs = 10000;
const char* const kBrltty = "/usr/bin/brltty";

std::string cells(const std::string& chars) {
  std::string s;
  for (char c : chars) {
    s += c;
    s += ' ';
  }
  return s;
}

// The dots (ISO/TR 11548-1) of a cell character of the kit's documents.
uint8_t dots_of(char ch) {
  for (int d = 0; d < 64; ++d) {
    char code[2];
    sim_cell_code(static_cast<uint8_t>(d), code);
    if (code[0] == ch) return static_cast<uint8_t>(d);
  }
  return 0;
}

// What a 40-cell display shows for a line of cell characters, with BRLTTY's
// cursor (dots 7 and 8) on cell cursor (from 0, -1 none); all eight dots
// there when the editor's cursor is beyond the line width (full).
std::vector<uint8_t> shown(const std::string& chars, int cursor, bool full = false) {
  std::vector<uint8_t> row(40, 0);
  for (size_t i = 0; i < chars.size() && i < row.size(); ++i) row[i] = dots_of(chars[i]);
  if (cursor >= 0) row[static_cast<size_t>(cursor)] |= full ? 0xFF : 0xC0;
  return row;
}

std::string describe(const std::vector<uint8_t>& row) {
  std::string s;
  for (uint8_t d : row) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X ", d);
    s += b;
  }
  return s;
}

// The virtual display: connects to brltty's driver socket, says how many
// cells it has, and keeps the last "Braille" line it was sent.
class VirtualDisplay {
 public:
  ~VirtualDisplay() { disconnect(); }
  bool connect(const std::string& path, int columns, int timeout_ms = kWaitMs) {
    pending_.clear();
    braille_.clear();
    visual_.clear();
    for (int waited = 0; waited < timeout_ms; waited += 20) {
      fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      struct sockaddr_un a {};
      a.sun_family = AF_UNIX;
      std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return command("cells " + std::to_string(columns));
      close(fd_);
      fd_ = -1;
      usleep(20000);
    }
    return false;
  }
  void disconnect() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  bool command(const std::string& line) {
    std::string l = line + "\n";
    return fd_ >= 0 && write(fd_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
  }
  // Reads what came within ms; false when brltty closed the connection.
  bool pump(int ms) {
    if (fd_ < 0) return false;
    struct pollfd p {fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
      disconnect();
      return false;
    }
    pending_.append(buf, static_cast<size_t>(n));
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      take_line(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
    return true;
  }
  const std::vector<uint8_t>& braille() const { return braille_; }
  const std::string& visual() const { return visual_; }

 private:
  void take_line(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Visual \"", 0) == 0) visual_ = line.substr(8);
    if (line.rfind("Braille \"", 0) != 0) return;
    std::vector<uint8_t> row;
    uint8_t dots = 0;
    for (size_t i = 9; i < line.size() && line[i] != '"'; ++i) {
      char c = line[i];
      if (c >= '1' && c <= '8') dots = static_cast<uint8_t>(dots | (1u << (c - '1')));
      if (c == '|') {
        row.push_back(dots);
        dots = 0;
      }
    }
    row.push_back(dots);
    braille_ = row;
  }
  int fd_ = -1;
  std::string pending_;
  std::vector<uint8_t> braille_;
  std::string visual_;
};

class BridgeWithBrltty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kBrltty, X_OK), 0)
        << "brltty is not installed (" << kBrltty << "): install it with tools/setup.sh";
    ASSERT_EQ(access(bridge_program().c_str(), X_OK), 0)
        << "zodi-brlbridge was not built: libbrlapi-dev is missing (tools/setup.sh installs it)";
    port_ = 200 + static_cast<int>(getpid() % 700);
    start_brltty();
  }

  void TearDown() override {
    for (PtyRunner* r : {&editor, &bridge, &brltty}) {
      if (!r->running()) continue;
      r->signal(SIGTERM);
      r->wait_exit(5000);
    }
  }

  static std::string bridge_program() { return std::string(ZODI_TOOLS_DIR) + "/zodi-brlbridge"; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  void start_brltty() {
    RunOptions o;
    o.program = kBrltty;
    o.args = {"-n", "-e", "-q", "-f", "/dev/null", "-F", "/dev/null", "-o", "alert-tunes=no", "-b", "vr",
              "-d", "server:" + dir.file("vr.sock"), "-x", "no", "-s", "no",
              "-A", "auth=none,host=" + host(), "-W", dir.path(), "-U", dir.path(),
              "-P", dir.file("brltty.pid"), "-l", "warning"};
    unlink(dir.file("vr.sock").c_str());
    ASSERT_TRUE(brltty.start(o)) << "brltty could not be started";
    ASSERT_TRUE(display.connect(dir.file("vr.sock"), columns_))
        << "brltty did not open its virtual display socket: " << brltty.output();
  }

  void start_bridge(const std::vector<std::string>& extra = {"--width", "40"}) {
    RunOptions o;
    o.program = bridge_program();
    o.args = {"--listen", dir.file("dev.sock"), "--host", host(), "--auth", "none"};
    o.args.insert(o.args.end(), extra.begin(), extra.end());
    o.env = {{"CONTROLVT", "1"}};
    ASSERT_TRUE(bridge.start(o));
  }

  void start_editor(const std::string& body, const std::string& settings = "") {
    doc = folder.file("book.zdi");
    ASSERT_TRUE(zodi_test::write_file(doc, zodi_test::make_document(body)));
    ASSERT_TRUE(zodi_test::write_file(folder.config(), "-x=1\n-y=1\n-z=40\n-i=1\n" + settings));
    for (int waited = 0; waited < kWaitMs && !zodi_test::file_exists(dir.file("dev.sock"));
         waited += 10)
      pump(10);
    ASSERT_TRUE(zodi_test::file_exists(dir.file("dev.sock"))) << bridge.output();
    RunOptions o;
    o.program = zodi_test::kit_program("zodi");
    o.args = {doc};
    o.env = {{"ZODI_BASE", folder.base()},
             {"ZODI_COM1", "unix:" + dir.file("dev.sock")},
             {"ZODI_COM1_PACE", "0"}};
    ASSERT_TRUE(editor.start(o));
  }

  void pump(int ms) {
    display.pump(ms);
    for (PtyRunner* r : {&editor, &bridge, &brltty})
      if (r->running()) r->pump(0);
  }

  // Waits until the display shows the line (cell characters) with the
  // cursor on cell cursor.
  ::testing::AssertionResult wait_shown(const std::string& chars, int cursor, bool full = false) {
    std::vector<uint8_t> want = shown(chars, cursor, full);
    for (int waited = 0; waited < kWaitMs; waited += 10) {
      if (display.braille() == want) return ::testing::AssertionSuccess();
      pump(10);
    }
    return ::testing::AssertionFailure()
           << "display " << describe(display.braille()) << "\nwanted  " << describe(want)
           << "\nbridge: " << bridge.output();
  }

  // Waits for the display to show something other than before.
  ::testing::AssertionResult wait_change(const std::vector<uint8_t>& before) {
    for (int waited = 0; waited < kWaitMs; waited += 10) {
      if (display.braille() != before) return ::testing::AssertionSuccess();
      pump(10);
    }
    return ::testing::AssertionFailure() << "the display stayed " << describe(before);
  }

  zodi_test::TempDir dir;
  zodi_test::EditorFolder folder;
  VirtualDisplay display;
  PtyRunner brltty, bridge, editor;
  std::string doc;
  int port_ = 0;
  int columns_ = 40;
};

// Chars of a document line (every second byte of its cells).
const std::string kLong = "ABCDEFGHIJKLMNOPQRSTUVWXYZZYXWVUTSRQPONMLKJIHGFEDC";

TEST_F(BridgeWithBrltty, ReadsMovesTypesRoutesAndSavesFromTheDisplay) {
  start_bridge();
  start_editor(cells("ABC") + "\r\n" + cells(kLong) + "\r\n" + cells("XYZ") + "\r\n");
  ASSERT_TRUE(wait_shown("ABC", 0));

  // Line and window movement.
  display.command("LNDN");
  ASSERT_TRUE(wait_shown(kLong.substr(0, 40), 0));
  // Cells 40 and 42 are beyond the document's 32 cells a line: the editor
  // marks the cursor with all eight dots there.
  display.command("FWINRT");
  ASSERT_TRUE(wait_shown(kLong.substr(40), 0, true));
  display.command("ROUTE 2");  // the third cell of this window
  ASSERT_TRUE(wait_shown(kLong.substr(40), 2, true));
  display.command("FWINLT");
  ASSERT_TRUE(wait_shown(kLong.substr(0, 40), 2));
  display.command("LNUP");
  ASSERT_TRUE(wait_shown("ABC", 2));

  // Routing past the line's end puts the cursor after its last cell; a
  // chord of dots 1 4 (C) and one of 1 2 4 5 (G) are inserted there.
  display.command("ROUTE 6");
  ASSERT_TRUE(wait_shown("ABC", 3));
  display.command("PASSDOTS 0x09");
  ASSERT_TRUE(wait_shown("ABCC", 4));
  display.command("PASSDOTS 0x1B");
  ASSERT_TRUE(wait_shown("ABCCG", 5));
  // Home, then the keyboard's Del on the first cell.
  display.command("KEY_HOME");
  ASSERT_TRUE(wait_shown("ABCCG", 0));
  display.command("KEY_DELETE");
  ASSERT_TRUE(wait_shown("BCCG", 0));
  EXPECT_EQ(zodi_test::read_file(doc),
            zodi_test::make_document(cells("ABC") + "\r\n" + cells(kLong) + "\r\n" + cells("XYZ") +
                                     "\r\n"));

  // Esc: the end-of-editing question shows; dot 8 alone (Enter) saves.
  display.command("KEY_ESCAPE");
  ASSERT_TRUE(wait_change(shown("BCCG", 0)));
  display.command("PASSDOTS 0x80");
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0) << editor.screen().text();
  EXPECT_EQ(zodi_test::read_file(doc),
            zodi_test::make_document(cells("BCCG") + "\r\n" + cells(kLong) + "\r\n" +
                                     cells("XYZ") + "\r\n"));

  // The editor's end blanks the display; the bridge ends on SIGTERM.
  EXPECT_TRUE(wait_shown("", -1));
  bridge.signal(SIGTERM);
  EXPECT_EQ(bridge.wait_exit(kWaitMs), 0) << bridge.output();
}

TEST_F(BridgeWithBrltty, ReconnectsWhenBrlttyRestarts) {
  start_bridge();
  start_editor(cells("ABC") + "\r\n");
  ASSERT_TRUE(wait_shown("ABC", 0));
  brltty.signal(SIGTERM);
  ASSERT_GE(brltty.wait_exit(kWaitMs), 0);
  display.disconnect();
  start_brltty();
  // The bridge finds the new BRLTTY and shows the editor's cells again, and
  // the display's keys reach the editor.
  ASSERT_TRUE(wait_shown("ABC", 0));
  display.command("KEY_DELETE");
  ASSERT_TRUE(wait_shown("BC", 0));
  display.command("KEY_ESCAPE");
  ASSERT_TRUE(wait_change(shown("BC", 0)));
  display.command("KEY_ESCAPE");  // keep the document
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0);
  EXPECT_EQ(zodi_test::read_file(doc), zodi_test::make_document(cells("ABC") + "\r\n"));
}

// A BRLTTY that stops answering (stopped, hung) holds no exit of the
// bridge: SIGTERM ends it, whether it was showing cells to BRLTTY or still
// connecting to it.
TEST_F(BridgeWithBrltty, EndsOnSigtermWhenBrlttyStopsAnswering) {
  start_bridge();
  start_editor(cells("ABC") + "\r\n");
  ASSERT_TRUE(wait_shown("ABC", 0));
  brltty.signal(SIGSTOP);
  editor.send(zodi_test::keys::kRight);  // a cursor packet for the bridge to show
  pump(500);
  bridge.signal(SIGTERM);
  EXPECT_EQ(bridge.wait_exit(kWaitMs), 0) << bridge.output();

  // Started while BRLTTY does not answer: it hangs in the greeting.
  start_bridge();
  pump(500);
  bridge.signal(SIGTERM);
  EXPECT_EQ(bridge.wait_exit(kWaitMs), 0) << bridge.output();
  brltty.signal(SIGCONT);
}

// The editor's second dot layout (-k=1) with the bridge told the same.
TEST_F(BridgeWithBrltty, ShowsTheColumnLayoutWhenToldIt) {
  start_bridge({"--width", "40", "--layout", "1"});
  start_editor(cells("AB0") + "\r\n", "-k=1\n");
  ASSERT_TRUE(wait_shown("AB0", 0));
  display.command("PASSDOTS 0x1B");  // G
  ASSERT_TRUE(wait_shown("GAB0", 1));
  display.command("KEY_ESCAPE");
  ASSERT_TRUE(wait_change(shown("GAB0", 1)));
  display.command("PASSDOTS 0x80");  // Enter: save
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0);
  EXPECT_EQ(zodi_test::read_file(doc), zodi_test::make_document(cells("GAB0") + "\r\n"));
}

class NarrowDisplay : public BridgeWithBrltty {
 protected:
  void SetUp() override {
    columns_ = 20;
    BridgeWithBrltty::SetUp();
  }
};

TEST_F(NarrowDisplay, IsRefusedAtStartWithTheWidthToUse) {
  start_bridge({"--width", "40"});
  EXPECT_EQ(bridge.wait_exit(kWaitMs), 1);
  EXPECT_NE(bridge.output().find("-z=20"), std::string::npos) << bridge.output();
  EXPECT_NE(bridge.output().find("--width 20"), std::string::npos) << bridge.output();
}

}  // namespace
