// End-to-end tests of zodiemb: the real program with its kit data in a
// folder of its own, COM1 captured in a file (unpaced), the stream compared
// byte for byte with what was worked out by hand from the rules:
//
//   F00 = ESC ESC "F00", F14 = ESC ESC "F14", G = ESC ESC "G", PE = CR LF FF
//   a dot at (a, b) = 0x20 + a/32, 0x60 + a%32, 0x20 + b/32, 0x40 + b%32
//   with a = 15 * cell (+ 6 for the second column) and b = the line's base
//   + 0, 7, 13, 19 for the rows of dots 8/7, 1/4, 2/5, 3/6.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/embosser/zodiemb_capture.h"
#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using zodi_test::make_document;
using zodi_test::PtyRunner;
using zodi_test::read_file;
using zodi_test::RunOptions;
using zodi_test::TempDir;
using zodi_test::write_file;

// Bytes from hex digits; blanks are ignored.
std::string hex(const std::string& digits) {
  std::string out;
  std::string pair;
  for (char c : digits) {
    if (c == ' ') continue;
    pair += c;
    if (pair.size() == 2) {
      out += static_cast<char>(std::stoi(pair, nullptr, 16));
      pair.clear();
    }
  }
  return out;
}

// Shows bytes as hex, for failure messages.
std::string show(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

const std::string F00 = "1b1b463030 ";
const std::string F14 = "1b1b463134 ";
const std::string G = "1b1b47 ";
const std::string PE = "0d0a0c ";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

std::string bse_document(const std::string& digits, const std::string& body) {
  return std::string(504, ' ') + digits + "\r\n" + body;
}

// A listening Unix socket in the test's folder, for zodiemb to connect to.
int listen_at(const std::string& path) {
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (listener < 0 || path.size() >= sizeof address.sun_path) return -1;
  std::strcpy(address.sun_path, path.c_str());
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

using Result = zodi_test::ZodiembRun;

// A folder set up as zodiemb's base, with the kit's message file and table.
class Zodiemb : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(zodi_test::zodiemb_kit_files(dir)); }

  Result run(const std::vector<std::string>& args, const std::string& typed = "", int timeout_ms = 30000) {
    return zodi_test::run_zodiemb(dir, args, typed, timeout_ms);
  }

  // Starts zodiemb on args with COM1 at com1, unpaced unless paced, its
  // input a pipe already at its end.
  void start(PtyRunner* p, const std::vector<std::string>& args, const std::string& com1, bool paced = false) {
    RunOptions o;
    o.program = zodi_test::kit_program("zodiemb");
    o.args = args;
    o.env = {{"ZODI_BASE", dir.file("zodiemb.")}, {"ZODI_COM1", com1}};
    if (paced) o.unset_env = {"ZODI_COM1_PACE"};
    else o.env["ZODI_COM1_PACE"] = "0";
    o.cwd = dir.path();
    o.stdin_pipe = true;
    ASSERT_TRUE(p->start(o));
    p->close_input();
  }

  // Starts zodiemb on args with COM1 a Unix socket in the folder: the
  // embosser's end of the connection, or -1.
  int start_on_socket(PtyRunner* p, const std::vector<std::string>& args) {
    std::string path = dir.file("emb.sock");
    int listener = listen_at(path);
    if (listener < 0) return -1;
    start(p, args, "unix:" + path);
    int line = accept(listener, nullptr, nullptr);
    close(listener);
    unlink(path.c_str());
    return line;
  }

  void check_streams(const char* group);

  TempDir dir;
};

struct StreamCase {
  const char* group;
  const char* what;
  std::string name;
  std::string document;
  std::vector<std::string> args;
  std::string expected;  // hex
  const char* shown = "";  // a text the user must see
};

const StreamCase kStreamCases[] = {
      {"dots", "dot 8 of cell 0, line 0, page 1 of 3218", "doc.zdi", make_document(" 0\r\n", 32, 18, 1),
       {"1", "1", "1"},
       // The file ends inside the page: the page is closed.
       F00 + G + "20602040 " + PE + F00},
      {"dots", "3214, first page (even): line 0 is embossed", "doc.zdi",
       make_document("A \x0c " "A \r\nA \r\n", 32, 14, 2), {"1", "1", "1"},
       // Dot 1 of "A": row 1, b = 0 + 7.
       F00 + F14 + G + "20602047 " + PE + F00},
      {"dots", "3214, second page (odd): bases 6 lower, line 0 not embossed", "doc.zdi",
       make_document("A \x0c " "A \r\nA \r\n", 32, 14, 2), {"2", "2", "1"},
       // Line 1: b = 54 - 6 + 7 = 55 = 1 * 32 + 23.
       F00 + F14 + G + "20602157 " + PE + F00},
      {"dots", "cells, columns and rows", "doc.zdi", make_document("  \r\n  B = \x0c ", 32, 18, 1), {"1", "1", "1"},
       // Line 1 (b0 = 40), cell 1 "B" (dots 1 2, a = 15), cell 2 "=" (all
       // six, a = 30 and 36 = 32 + 4): rows at b = 47, 53, 59.
       F00 + G + "206f214f 206f2155 207e214f 207e2155 207e215b 2164214f 21642155 2164215b " + PE + F00},
      {"copies", "copies 2, the copy ends inside a page", "doc.zdi", make_document(" 0\r\n", 32, 18, 1),
       {"1", "1", "2"},
       // The second copy starts a new page at line 0 again.
       F00 + G + "20602040 " + PE + G + "20602040 " + PE + F00},
      {"copies", "copies 2, the copy ends with its page", "doc.zdi", make_document(" 0\x0c ", 32, 18, 1),
       {"1", "1", "2"}, F00 + G + "20602040 " + PE + G + "20602040 " + PE + F00},
      {"pages", "last page below the first is raised; earlier pages skipped", "doc.zdi",
       make_document("  \x0c   \x0c  0\x0c ", 32, 18, 3), {"3", "2", "1"},
       F00 + G + "20602040 " + PE + F00, "終了ページ　3"},
      {"pages", "first page 7 of 5 becomes 5", "doc.zdi", make_document(repeat("  \x0c ", 4) + " 0\x0c ", 32, 18, 5),
       {"7", "7", "1"}, F00 + G + "20602040 " + PE + F00, "開始ページ　5"},
      {"pages", "pages 1 to 20 of 20 are cut to 10", "doc.zdi",
       make_document(repeat("  \x0c ", 10) + " 0\x0c " + repeat("  \x0c ", 9), 32, 18, 20), {"1", "20", "1"},
       // Page 11 has a dot: it must not be sent.
       F00 + repeat(G + PE, 10) + F00, "終了ページ　10"},
      {"copies", "copies -1: only the opening and closing codes", "doc.zdi", make_document(" 0\r\n", 32, 14, 1),
       {"1", "1", "-1"}, F00 + F14 + F00},
      {"dots", "the end mark ends the body", "doc.zdi", make_document(" 0\x0c \x1a" "A \r\n", 32, 18, 2),
       {"1", "2", "1"}, F00 + G + "20602040 " + PE + F00},
      {"pages", "a body shorter than its header: no sheet for the missing page", "doc.zdi",
       make_document(" 0\r\n", 32, 18, 5), {"3", "3", "1"}, F00 + F00},
      {"bse", ".bse, the end mark at the start of a line ends the body", "doc.bse",
       bse_document("00033218", "p1\x0c\x1ajunk\x0cmore\x0c"), {"2", "3", "1"}, F00 + F14 + F00},
      {"bse", ".bse, first page 2X: a page end before page 2 in every copy", "doc.bse",
       bse_document("00033218", "p1\x0cp2a\np2b\x0cp3\x0c"), {"2X", "2", "2"},
       F00 + F14 + repeat(PE + "7032610a 7032620c ", 2) + F00},
      {"bse", ".bse, last page 1x: a page end after it", "doc.BSE", bse_document("00033218", "p1\x0cp2\x0c"),
       {"1", "1x", "1"}, F00 + F14 + "70310c " + PE + F00},
      {"bse", ".bse, a line of 200 characters counts once in the skip", "doc.bse",
       bse_document("00023218", repeat("a\n", 17) + std::string(200, 'b') + "\nPAGE2\n"), {"2", "2", "1"},
       F00 + F14 + "50414745320a " + PE + F00},
      {"bse", ".bse, 24 lines: pitch code", "doc.bse", bse_document("00013224", "p\n"), {"1", "1", "-1"},
       F00 + "1b1b5036 " + F00},
      {"bse", ".bse, 35 lines: form code", "doc.bse", bse_document("00013235", "p\n"), {"1", "1", "-1"},
       F00 + "1b1b463037 " + F00},
      {"bse", ".bse, 22 lines: no form code", "doc.bse", bse_document("00013222", "p\n"), {"1", "1", "-1"},
       F00 + F00},
};

// Runs the stream cases of one group, each on a fresh capture.
void Zodiemb::check_streams(const char* group) {
  int ran = 0;
  for (const StreamCase& c : kStreamCases) {
    if (std::strcmp(c.group, group) != 0) continue;
    ran++;
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(dir.file(c.name), c.document));
    std::remove(dir.file("com1.bin").c_str());
    std::vector<std::string> args = {c.name};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(show(r.stream), show(hex(c.expected)));
    EXPECT_NE(r.output.find(c.shown), std::string::npos) << r.output;
  }
  EXPECT_GT(ran, 0) << group;
}

TEST_F(Zodiemb, StreamsOfDotsByteForByte) { check_streams("dots"); }
TEST_F(Zodiemb, StreamsOfPageRangesByteForByte) { check_streams("pages"); }
TEST_F(Zodiemb, StreamsOfCopiesByteForByte) { check_streams("copies"); }
TEST_F(Zodiemb, StreamsOfBseDocumentsByteForByte) { check_streams("bse"); }

TEST_F(Zodiemb, ShowsTheChosenValuesAndTheProgress) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"),
                         make_document(repeat("  \x0c ", 10) + " 0\x0c " + repeat("  \x0c ", 9), 32, 18, 20)));
  Result r = run({"doc.zdi", "18", "30", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("書式 3218、全 20 ページ"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("開始ページ　18"), std::string::npos);
  EXPECT_NE(r.output.find("終了ページ　20"), std::string::npos);
  EXPECT_NE(r.output.find("部数　2"), std::string::npos);
  // Every page of every copy, in order, as the port sends it.
  size_t at = 0;
  for (int copy = 1; copy <= 2; copy++) {
    for (int page = 18; page <= 20; page++) {
      std::string line = std::to_string(copy) + " 部目（全 2 部）　" + std::to_string(page) + " ページを送っています";
      at = r.output.find(line, at);
      ASSERT_NE(at, std::string::npos) << line << "\n" << r.output;
    }
  }
  EXPECT_NE(r.output.find("打ち出しが終わりました", at), std::string::npos);
}

TEST_F(Zodiemb, PromptsAskAgainForNegativePages) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document("  \x0c  0\x0c   \x0c ", 32, 18, 3)));
  // First page: -3 is refused, then 2; last page: empty (0, the first page);
  // copies: empty (0, one copy).
  Result r = run({"doc.zdi"}, "-3\r2\r\r\r");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("ページ番号に負の数は使えません"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("終了ページ　2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("部数　1"), std::string::npos) << r.output;
  EXPECT_EQ(show(r.stream), show(hex(F00 + G + "20602040 " + PE + F00)));
}

TEST_F(Zodiemb, TypedXSetsTheMark) {
  ASSERT_TRUE(write_file(dir.file("doc.bse"), bse_document("00023218", "p1\x0cp2\x0c")));
  Result r = run({"doc.bse", "0"}, "2x\r2\r1\r");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(show(r.stream), show(hex(F00 + F14 + PE + "70320c " + F00)));
}

TEST_F(Zodiemb, SemicolonWritesTheTrace) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(" 0\r\n", 32, 18, 1)));
  Result r = run({"doc.zdi;", "1", "1", "1"});
  EXPECT_EQ(r.status, 0) << r.output;
  std::string expected = hex(F00 + G + "20602040 " + PE + F00);
  EXPECT_EQ(show(r.stream), show(expected));
  std::string trace;
  char line[8];
  for (unsigned char c : expected) {
    std::snprintf(line, sizeof line, "%02x\r\n", c);
    trace += line;
  }
  EXPECT_EQ(read_file(dir.file("zodiemb.out")), trace);
}

// The trace the user asked for is written whole or the run says it is not.
TEST_F(Zodiemb, ATraceThatCannotBeWrittenEndsWithStatusOne) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(" 0\r\n", 32, 18, 1)));
  ASSERT_EQ(symlink("/dev/full", dir.file("zodiemb.out").c_str()), 0);  // a full disk
  Result r = run({"doc.zdi;", "1", "1", "1"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("zodiemb.out を書き終えられませんでした（No space left on device）"), std::string::npos)
      << r.output;
  EXPECT_EQ(show(r.stream), show(hex(F00 + G + "20602040 " + PE + F00)));  // the embosser has it all
}

TEST_F(Zodiemb, CopiesMinusOneSaysNothingWasEmbossed) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(" 0\r\n", 32, 18, 1)));
  Result r = run({"doc.zdi", "1", "1", "-1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("打ち出すページはありませんでした"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("打ち出しが終わりました"), std::string::npos);
}

TEST_F(Zodiemb, EscStopsAPacedRun) {
  // Two pages of full cells: some 27 KiB, half a minute at 9600 baud.
  std::string line;
  for (int i = 0; i < 32; i++) line += "= ";
  std::string page;
  for (int i = 0; i < 18; i++) page += line + "\r\n";
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(page + page, 32, 18, 2)));
  RunOptions o;
  o.program = zodi_test::kit_program("zodiemb");
  o.args = {"doc.zdi", "1", "2", "1"};
  o.env = {{"ZODI_BASE", dir.file("zodiemb.")}, {"ZODI_COM1", "file:" + dir.file("com1.bin")}};
  o.cwd = dir.path();
  PtyRunner p;
  ASSERT_TRUE(p.start(o));
  ASSERT_TRUE(p.wait_output("1 ページを送っています", 10000)) << p.output();
  p.send(zodi_test::keys::kEsc);
  EXPECT_EQ(p.wait_exit(10000), 1);
  EXPECT_NE(p.output().find("打ち出しを中止しました"), std::string::npos) << p.output();
  size_t full = 5 + 2 * (3 + 18 * 32 * 6 * 4 + 3) + 5;
  EXPECT_LT(read_file(dir.file("com1.bin")).size(), full);
}

TEST_F(Zodiemb, StopSignalAtAPromptSendsNothing) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(" 0\r\n", 32, 18, 1)));
  RunOptions o;
  o.program = zodi_test::kit_program("zodiemb");
  o.args = {"doc.zdi"};
  o.env = {{"ZODI_BASE", dir.file("zodiemb.")}, {"ZODI_COM1", "file:" + dir.file("com1.bin")}};
  o.cwd = dir.path();
  PtyRunner p;
  ASSERT_TRUE(p.start(o));
  ASSERT_TRUE(p.wait_output("開始ページ（", 10000)) << p.output();
  p.signal(SIGTERM);
  EXPECT_EQ(p.wait_exit(10000), 1);
  EXPECT_NE(p.output().find("打ち出しを中止しました"), std::string::npos) << p.output();
  EXPECT_EQ(read_file(dir.file("com1.bin")), "");
}

// The embosser, on a socket, takes nothing for a while: the kernel's socket
// buffers fill, then the transmit ring, and zodiemb must wait for room.
TEST_F(Zodiemb, AFullRingLosesNoByte) {
  std::string body;
  for (int i = 0; i < 18; i++) body += std::string(40000, 'A') + "\n";
  ASSERT_TRUE(write_file(dir.file("big.bse"), bse_document("00013218", body)));
  PtyRunner p;
  int line = start_on_socket(&p, {"big.bse", "1", "1", "1"});
  ASSERT_GE(line, 0);
  p.pump(1500);  // the embosser is busy: nothing is read meanwhile
  std::string received;
  char buffer[65536];
  for (ssize_t n; (n = read(line, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<size_t>(n));
  close(line);
  EXPECT_EQ(p.wait_exit(30000), 0) << p.output();
  std::string expected = hex(F00 + F14) + body + hex(F00);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

struct FailureCase {
  const char* what;
  std::vector<std::string> args;
  std::string expected_text;  // "" : nothing at all is shown
};

TEST_F(Zodiemb, FailuresEndWithStatusOneAndTheirMessage) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(" 0\r\n", 32, 18, 1)));
  ASSERT_TRUE(write_file(dir.file("wide.zdi"), make_document(" 0\r\n", 40, 18, 1)));
  ASSERT_TRUE(write_file(dir.file("none.zdi"), make_document(" 0\r\n", 32, 18, 0)));
  ASSERT_TRUE(write_file(dir.file("doc.txt"), "text"));
  const FailureCase cases[] = {
      {"no document", {}, "文書ファイル名を指定してください"},
      {"extension", {"doc.txt", "1", "1", "1"}, "doc.txt は .zdi、.bse、.brf のどれでもありません"},
      {"missing document", {"gone.zdi", "1", "1", "1"}, "ファイル gone.zdi を開けません"},
      {"format 4018", {"wide.zdi", "1", "1", "1"}, "文書の見出し行が正しくないか"},
      {"page count 0", {"none.zdi", "1", "1", "1"}, "文書の見出し行が正しくないか"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.expected_text), std::string::npos) << r.output;
    EXPECT_EQ(r.stream, "");  // the port was never opened
  }

  ASSERT_TRUE(write_file(dir.file("zodiemb.dic"), std::string(127, ' ')));
  Result short_table = run({"doc.zdi", "1", "1", "1"});
  EXPECT_EQ(short_table.status, 1);
  EXPECT_NE(short_table.output.find("が 128 バイトに足りません"), std::string::npos) << short_table.output;

  std::remove(dir.file("zodiemb.dic").c_str());
  Result no_table = run({"doc.zdi", "1", "1", "1"});
  EXPECT_EQ(no_table.status, 1);
  EXPECT_NE(no_table.output.find("zodiemb.dic を開けません"), std::string::npos) << no_table.output;

  std::remove(dir.file("zodiemb.msg").c_str());
  Result no_messages = run({"doc.zdi", "1", "1", "1"});
  EXPECT_EQ(no_messages.status, 1);
  EXPECT_EQ(no_messages.output, "");
}


// What was sent and did not all arrive ends with status 1 and the system's
// reason, never with the run reported done.
TEST_F(Zodiemb, AFarEndThatFailsEndsTheRunWithItsReason) {
  std::string body;
  for (int i = 0; i < 18; i++) body += std::string(100000, 'A') + "\n";
  ASSERT_TRUE(write_file(dir.file("big.bse"), bse_document("00013218", body)));
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(" 0\r\n", 32, 18, 1)));
  std::string busy = dir.file("busy.sock");  // a simulator that takes no call
  int busy_listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, busy.c_str());
  ASSERT_EQ(bind(busy_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(busy_listener, 0), 0);
  std::vector<int> queued;  // calls filling its queue, never accepted
  for (int i = 0; i < 8; i++) {
    int c = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(c);
      break;
    }
    queued.push_back(c);
  }
  std::string fifo = dir.file("com1.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  enum Setup { PLAIN, SOCKET_GOES, FIFO_READER_GOES };
  struct Case {
    const char* what;
    std::string com1;
    Setup setup;
    std::string document;
    std::vector<std::string> reasons;  // any one of them
  };
  const Case cases[] = {
      {"a full disk", "file:/dev/full", PLAIN, "doc.zdi", {"No space left on device"}},
      {"a capture file that cannot be made", "file:" + dir.file("no/such/folder"), PLAIN, "doc.zdi",
       {"No such file or directory"}},
      {"a named pipe nobody reads", "file:" + fifo, PLAIN, "doc.zdi", {"No such device or address"}},
      {"a simulator that takes no call", "unix:" + busy, PLAIN, "doc.zdi", {"Resource temporarily unavailable"}},
      {"an embosser that goes away in the middle", "", SOCKET_GOES, "big.bse",
       {"Connection reset by peer", "Broken pipe"}},
      {"a named pipe whose reader goes", "file:" + fifo, FIFO_READER_GOES, "big.bse", {"Broken pipe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyRunner p;
    int reader = -1;
    if (c.setup == SOCKET_GOES) {
      reader = start_on_socket(&p, {c.document, "1", "1", "1"});
    } else {
      if (c.setup == FIFO_READER_GOES) reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      start(&p, {c.document, "1", "1", "1"}, c.com1);
    }
    if (c.setup != PLAIN) {
      ASSERT_GE(reader, 0);
      char some[100];
      ssize_t got = 0;
      for (int waited = 0; got <= 0 && waited < 10000; waited += 10) {
        got = read(reader, some, sizeof some);
        if (got <= 0) p.pump(10);
      }
      EXPECT_GT(got, 0);
      close(reader);  // the embosser is switched off
    }
    EXPECT_EQ(p.wait_exit(30000), 1) << p.output();
    bool reported = false;
    for (const std::string& reason : c.reasons) {
      reported = reported || p.output().find("COM1 の先に送れなくなりました（" + reason + "）") != std::string::npos;
    }
    EXPECT_TRUE(reported) << p.output();
    EXPECT_EQ(p.output().find("打ち出しが終わりました"), std::string::npos) << p.output();
  }
  for (int c : queued) close(c);
  close(busy_listener);
}

// A far end that takes everything and then goes (the preview at the run's
// closing code) has lost nothing.
TEST_F(Zodiemb, AFarEndThatGoesAfterTheLastByteIsNoFailure) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(" 0\r\n", 32, 18, 1)));
  PtyRunner p;
  int line = start_on_socket(&p, {"doc.zdi", "1", "1", "1"});
  ASSERT_GE(line, 0);
  std::string expected = hex(F00 + G + "20602040 " + PE + F00);
  std::string received;
  char buffer[256];
  for (ssize_t n; received.size() < expected.size() && (n = read(line, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<size_t>(n));
  }
  close(line);
  EXPECT_EQ(p.wait_exit(30000), 0) << p.output();
  EXPECT_EQ(show(received), show(expected));
}

// The pause after each line is for an embosser on a serial line: a capture
// file is written at the line's own pace, without a second's wait a line.
// Ten pages of a dot a line: some 800 bytes, under a second at 9600 baud,
// against three minutes with a pause a line.
TEST_F(Zodiemb, NoPausesForAFileFarEnd) {
  std::string page;
  for (int i = 0; i < 18; i++) page += "A \r\n";
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(repeat(page, 10), 32, 18, 10)));
  PtyRunner p;
  start(&p, {"doc.zdi", "1", "10", "1"}, "file:" + dir.file("com1.bin"), true);
  EXPECT_EQ(p.wait_exit(60000), 0) << p.output();
  std::string expected = F00;
  for (int n = 0; n < 10; n++) {
    expected += G;
    for (int l = 0; l < 18; l++) {
      int b = 40 * l + 7;
      char address[16];
      std::snprintf(address, sizeof address, "2060%02x%02x ", 0x20 + b / 32, 0x40 + b % 32);
      expected += address;
    }
    expected += PE;
  }
  expected += F00;
  EXPECT_EQ(show(read_file(dir.file("com1.bin"))), show(hex(expected)));
}

// On a serial line (here a pseudo-terminal, read as the embosser would) the
// pause stays by default: four lines of dots take at least three clock
// seconds. With -f=1, from the command line or zodiemb.cfg, each pause ends
// once the port has sent the line: the same bytes in a fraction of that.
TEST_F(Zodiemb, PausesOnASerialLineUnlessTheEmbosserHasFlowControl) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document("A \r\nA \r\nA \r\nA \x0c ", 32, 18, 1)));
  std::string expected = hex(F00 + G + "20602047 2060214f 20602257 2060235f " + PE + F00);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string config;
    bool paused;
  };
  const Case cases[] = {
      {"default", {}, "", true},
      {"-f=1", {"-f=1"}, "", false},
      {"zodiemb.cfg", {}, "comment line\n-f=1\n", false},
      {"-f=0 over zodiemb.cfg", {"-f=0"}, "-f=1\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(dir.file("zodiemb.cfg"), c.config));
    std::string link = dir.file("com1");
    RunOptions o;
    o.program = zodi_test::kit_program("zodiemb");
    o.args = c.options;
    for (const char* a : {"doc.zdi", "1", "1", "1"}) o.args.push_back(a);
    o.env = {{"ZODI_BASE", dir.file("zodiemb.")}, {"ZODI_COM1", "pty"}, {"ZODI_COM1_PTY_LINK", link}};
    o.unset_env = {"ZODI_COM1_PACE"};
    o.cwd = dir.path();
    o.stdin_pipe = true;
    auto started = std::chrono::steady_clock::now();
    PtyRunner p;
    ASSERT_TRUE(p.start(o));
    p.close_input();
    int fd = -1;
    for (int waited = 0; fd < 0 && waited < 10000; waited += 10) {
      fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (fd < 0) p.pump(10);
    }
    ASSERT_GE(fd, 0) << p.output();
    termios t;
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    std::string received;
    while (received.size() < expected.size() && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
      char buffer[256];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) received.append(buffer, static_cast<size_t>(n));
      else p.pump(5);
    }
    EXPECT_EQ(p.wait_exit(30000), 0) << p.output();
    close(fd);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(show(received), show(expected));
    if (c.paused) EXPECT_GE(seconds, 3.0);
    else EXPECT_LT(seconds, 3.0);
  }
}

// Message 15 waits for a key only where someone can press one.
TEST_F(Zodiemb, WaitsForAKeyAtTheEndOnlyOnATerminal) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(" 0\r\n", 32, 18, 1)));
  RunOptions o;
  o.program = zodi_test::kit_program("zodiemb");
  o.args = {"doc.zdi", "1", "1", "1"};
  o.env = {{"ZODI_BASE", dir.file("zodiemb.")}, {"ZODI_COM1", "file:" + dir.file("com1.bin")},
           {"ZODI_COM1_PACE", "0"}};
  o.cwd = dir.path();
  o.stdin_pipe = true;  // a script's pipe, left open: nobody will type
  PtyRunner piped;
  ASSERT_TRUE(piped.start(o));
  EXPECT_EQ(piped.wait_exit(30000), 0) << piped.output();
  EXPECT_NE(piped.output().find("打ち出しが終わりました"), std::string::npos) << piped.output();
  EXPECT_EQ(piped.output().find("キーを押して"), std::string::npos) << piped.output();

  o.stdin_pipe = false;
  PtyRunner terminal;
  ASSERT_TRUE(terminal.start(o));
  ASSERT_TRUE(terminal.wait_output("何かキーを押してください", 30000)) << terminal.output();
  terminal.pump(200);
  EXPECT_TRUE(terminal.running());
  terminal.send("x");
  EXPECT_EQ(terminal.wait_exit(10000), 0) << terminal.output();
}

}  // namespace
