// The device line soaked in noise while the PC keyboard edits: random bytes,
// key packet headers cut short, packets of other kinds and with wrong
// headers, all in bursts at full speed, interleaved with the editor's own
// traffic. No complete key packet header is ever sent (the noise has no
// 0xF0 byte, so not even bytes dropped by a full receive ring can form one),
// so the document must end up holding the typed edits and nothing else, and
// the editor must answer all along and end normally.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/editor_session.h"
#include "tools/devsim/sim_link.h"

namespace {

using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

constexpr int kCells = 400;  // the line the session types over

int soak_seconds() {
  const char* s = std::getenv("SOAK_SECONDS");
  int n = s ? std::atoi(s) : 20;
  return n > 0 ? n : 20;
}

// One burst of noise.
std::vector<uint8_t> noise(std::mt19937& rng) {
  std::vector<uint8_t> out;
  auto any_byte = [&] {
    uint8_t b = static_cast<uint8_t>(rng() & 0xFF);
    return b == 0xF0 ? uint8_t{0xF1} : b;
  };
  int pieces = 1 + static_cast<int>(rng() % 16);
  for (int i = 0; i < pieces; ++i) {
    switch (rng() % 5) {
      case 0:  // random bytes
        for (int n = static_cast<int>(rng() % 64); n > 0; --n) out.push_back(any_byte());
        break;
      case 1:  // a header cut short, before its command byte
        out.push_back(0xFF);
        if (rng() % 2) out.push_back(0xFF);
        break;
      case 2:  // a key packet with a wrong command byte
        for (uint8_t b : {0xFF, 0xFF, 0xF1, 0x00, 0x03, 0x00}) out.push_back(b);
        for (int n = 0; n < 3; ++n) out.push_back(any_byte());
        break;
      case 3:  // the editor's own cells packet, sent back
        for (uint8_t b : {0xFF, 0xFF, 0x31, 0x00, 0x28, 0x00}) out.push_back(b);
        for (int n = 0; n < 40; ++n) out.push_back(any_byte());
        break;
      default:  // a length that promises much more than follows
        for (uint8_t b : {0xFF, 0xFF, 0x33, 0xFF, 0xFF, 0xFF}) out.push_back(b);
        break;
    }
  }
  return out;
}

TEST(DeviceLineSoak, NoiseOnTheLineChangesNothingButTheTypedEdits) {
  zodi_test::EditorFolder folder;
  std::string doc = folder.file("book.zdi");
  std::string line;
  for (int i = 0; i < kCells; ++i) line += "B ";
  ASSERT_TRUE(write_file(doc, make_document(line + "\r\nC \r\n")));
  ASSERT_TRUE(write_file(folder.config(), "-x=1\n-y=1\n-z=40\n-i=0\n"));
  std::string socket = folder.file("device.sock");
  int listen_fd = sim_listen(socket.c_str());
  ASSERT_GE(listen_fd, 0);

  zodi_test::PtyRunner editor;
  zodi_test::RunOptions o;
  o.program = zodi_test::kit_program("zodi");
  o.args = {doc};
  o.env = {{"ZODI_BASE", folder.base()}, {"ZODI_COM1", "unix:" + socket}, {"ZODI_COM1_PACE", "0"}};
  ASSERT_TRUE(editor.start(o));
  int link = -1;
  for (int waited = 0; waited < 8000 && link < 0; waited += 20) {
    link = sim_accept(listen_fd, 20);
    editor.pump(0);
  }
  ASSERT_GE(link, 0) << editor.screen().text();
  ASSERT_TRUE(editor.wait_for(kit_message(2))) << editor.screen().text();

  std::mt19937 rng(20261222);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(soak_seconds());
  long bytes = 0, bursts = 0;
  int typed = 0;
  uint8_t sink[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<uint8_t> burst = noise(rng);
    ASSERT_EQ(sim_write(link, burst.data(), static_cast<int>(burst.size())), 0);
    bytes += static_cast<long>(burst.size());
    ++bursts;
    // The editor's own traffic is read and dropped, so the line never stalls.
    while (sim_read(link, sink, sizeof sink, 0) > 0) {
    }
    editor.pump(0);
    ASSERT_TRUE(editor.running()) << "the editor ended under the noise";
    // Every 64 bursts one cell is typed (dot 1 over the next "B ").
    if (bursts % 64 == 0 && typed < kCells) {
      editor.send("f.");
      ++typed;
    }
  }
  std::fprintf(stderr, "soak: %ld bursts, %ld bytes of noise, %d cells typed\n", bursts, bytes, typed);
  std::string before = read_file(doc);
  editor.send(keys::F(8));
  for (int waited = 0; waited < 10000 && read_file(doc) == before; waited += 20) {
    while (sim_read(link, sink, sizeof sink, 0) > 0) {
    }
    editor.pump(20);
  }
  editor.send(keys::kEsc);
  for (int waited = 0; waited < 10000 && editor.running(); waited += 20) {
    while (sim_read(link, sink, sizeof sink, 0) > 0) {
    }
    editor.pump(20);
  }
  EXPECT_EQ(editor.wait_exit(3000), 0);
  sim_close(link);
  sim_close(listen_fd);

  // The document keeps its shape: the typed line of the same length, made
  // only of the typed cells and the old ones, the next line untouched.
  std::string got = read_file(doc);
  ASSERT_EQ(got.size(), 64u + 2 * kCells + 6);
  EXPECT_EQ(got.substr(64 + 2 * kCells), "\r\nC \r\n");
  int a = 0;
  for (int i = 0; i < kCells; ++i) {
    std::string cell = got.substr(64 + 2 * i, 2);
    ASSERT_TRUE(cell == "A " || cell == "B ") << "cell " << i << ": " << cell;
    a += cell == "A ";
  }
  // Every typed cell arrives, and in order from the line's start: noise on
  // the device line never eats, doubles or moves a chord from the keyboard.
  EXPECT_EQ(a, typed) << "typed cells lost or doubled";
  for (int i = 0; i < typed; ++i)
    ASSERT_EQ(got.substr(64 + 2 * i, 2), "A ") << "cell " << i << " not typed over";
}

}  // namespace
