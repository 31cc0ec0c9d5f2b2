// Tests of the embosser preview: its model of the embosser on streams
// written by hand, and the pictures it draws of what zodiemb really sent,
// read back pixel by pixel.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"
#include "tools/embpreview/preview_stream.h"
#include "tools/embpreview/sheet_image.h"

namespace {

using zodi_test::make_document;
using zodi_test::PtyRunner;
using zodi_test::read_file;
using zodi_test::RunOptions;
using zodi_test::TempDir;
using zodi_test::write_file;

std::vector<std::pair<int, int>> dots_of(const PreviewSheet& s) {
  std::vector<std::pair<int, int>> out;
  for (const PreviewDot& d : s.dots) out.emplace_back(d.a, d.b);
  return out;
}

PreviewStream feed(const std::string& bytes) {
  PreviewStream s;
  preview_reset(&s);
  preview_feed(&s, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  preview_finish(&s);
  return s;
}

TEST(PreviewStream, PointsSheetsAndRuns) {
  // A run: a sheet with (0, 0) and (36, 1000), a blank sheet of codes only,
  // and the closing code.
  PreviewStream s = feed(std::string("\x1b\x1b" "F00" "\x1b\x1b" "F14" "\x1b\x1bG") + "\x20\x60\x20\x40" +
                         "\x21\x64\x3f\x48" + "\r\n\f" + "\x1b\x1bG" + "\r\n\f" + "\x1b\x1b" "F00");
  ASSERT_EQ(s.sheets.size(), 2u);
  EXPECT_EQ(dots_of(s.sheets[0]), (std::vector<std::pair<int, int>>{{0, 0}, {36, 1000}}));
  EXPECT_TRUE(s.sheets[0].ejected);
  EXPECT_TRUE(s.sheets[1].dots.empty());
  EXPECT_EQ(s.runs_closed, 1);
  EXPECT_FALSE(s.run_open);
  EXPECT_EQ(s.stray_bytes, 0);
}

TEST(PreviewStream, BrokenAddressesAreCountedNotDrawn) {
  // A low byte where a high one belongs, then a whole address.
  PreviewStream s = feed(std::string("\x1b\x1bG") + "\x60" + "\x20\x60\x20\x47");
  ASSERT_EQ(s.sheets.size(), 1u);
  EXPECT_EQ(dots_of(s.sheets[0]), (std::vector<std::pair<int, int>>{{0, 7}}));
  EXPECT_FALSE(s.sheets[0].ejected);  // cut off, not fed out
  EXPECT_EQ(s.stray_bytes, 1);
}

TEST(PreviewStream, TextIsBrailleAscii) {
  // "A" (dot 1) and "b" (dots 1 2) on line 0, "C" (dots 1 4) on line 1.
  PreviewStream s = feed("Ab\r\nC\f");
  ASSERT_EQ(s.sheets.size(), 1u);
  EXPECT_EQ(dots_of(s.sheets[0]), (std::vector<std::pair<int, int>>{{0, 7}, {15, 7}, {15, 13}, {0, 47}, {6, 47}}));
  EXPECT_EQ(braille_ascii_pattern('='), 63);
  EXPECT_EQ(braille_ascii_pattern(' '), 0);
  EXPECT_EQ(braille_ascii_pattern('~'), -1);
}

// A greyscale PNG as the preview writes it (filter 0 on every row).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  int at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

uint32_t be32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24) | (static_cast<uint8_t>(s[at + 1]) << 16) |
         (static_cast<uint8_t>(s[at + 2]) << 8) | static_cast<uint8_t>(s[at + 3]);
}

bool decode_png(const std::string& file, Picture* p) {
  if (file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  std::string packed;
  for (size_t at = 8; at + 12 <= file.size();) {
    uint32_t length = be32(file, at);
    std::string type = file.substr(at + 4, 4);
    std::string data = file.substr(at + 8, length);
    uint32_t crc = be32(file, at + 8 + length);
    std::string body = type + data;
    if (crc != crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))) return false;
    if (type == "IHDR") {
      p->width = static_cast<int>(be32(data, 0));
      p->height = static_cast<int>(be32(data, 4));
      if (data[8] != 8 || data[9] != 0) return false;
    } else if (type == "IDAT") {
      packed += data;
    }
    at += 12 + length;
  }
  uLongf size = static_cast<uLongf>(p->height) * static_cast<uLongf>(p->width + 1);
  std::vector<uint8_t> raw(size);
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK) return false;
  for (int y = 0; y < p->height; y++) {
    const uint8_t* row = &raw[static_cast<size_t>(y) * static_cast<size_t>(p->width + 1)];
    if (row[0] != 0) return false;
    p->pixels.insert(p->pixels.end(), row + 1, row + 1 + p->width);
  }
  return true;
}

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"zodiemb.msg", "zodiemb.dic"}) {
      ASSERT_TRUE(zodi_test::copy_file_bytes(zodi_test::kit_dir() + "/" + f, dir.file(f)));
    }
  }

  int run(const std::string& program, const std::vector<std::string>& args, const std::string& com1,
          PtyRunner* p) {
    RunOptions o;
    o.program = program;
    o.args = args;
    o.env = {{"ZODI_BASE", dir.file("zodiemb.")}, {"ZODI_COM1", com1}, {"ZODI_COM1_PACE", "0"}};
    o.cwd = dir.path();
    o.stdin_pipe = true;
    EXPECT_TRUE(p->start(o));
    p->close_input();
    return p->wait_exit(30000);
  }

  // Starts the preview listening at socket for zodiemb, its sheets at prefix.
  void listen(PtyRunner* p, const std::string& socket, const std::string& prefix) {
    RunOptions o;
    o.program = preview();
    o.args = {"unix:" + socket, prefix};
    o.stdin_pipe = true;
    ASSERT_TRUE(p->start(o));
    ASSERT_TRUE(p->wait_output("listening at", 10000)) << p->output();
  }

  std::string preview() const { return std::string(ZODI_TOOLS_DIR) + "/zodiemb-preview"; }
  std::string zodiemb() const { return zodi_test::kit_program("zodiemb"); }

  TempDir dir;
};

// Line 1 of a page: cell 0 "=" (dots 1-6), cell 1 " 1" (dots 7 and 8), cell
// 2 "K" (dots 1 3), cell 3 "A0" (dot 1 and dot 8).
const char* kKnownPage = "  \r\n=  1K A0\x0c ";

// Dot n of cell c on line 1, where the reader finds it: dots 1-3 down the
// left column, 4-6 down the right, and above them the kantenji marks: dot 8
// (a group's start) at the left, dot 7 (its end) at the right.
void dot_place(int cell, int dot, int* a, int* b) {
  static const int column[9] = {0, 0, 0, 0, 6, 6, 6, 6, 0};
  static const int row[9] = {0, 7, 13, 19, 7, 13, 19, 0, 0};
  *a = 15 * cell + column[dot];
  *b = 40 + row[dot];
}

TEST_F(Preview, DrawsTheDotsOfAKnownPage) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(kKnownPage, 32, 18, 1)));
  PtyRunner emb;
  ASSERT_EQ(run(zodiemb(), {"doc.zdi", "1", "1", "1"}, "file:" + dir.file("com1.bin"), &emb), 0) << emb.output();
  PtyRunner front;
  ASSERT_EQ(run(preview(), {dir.file("com1.bin"), dir.file("front")}, "", &front), 0) << front.output();
  EXPECT_NE(front.output().find("front-01.png: 12 dots"), std::string::npos) << front.output();
  PtyRunner back;
  ASSERT_EQ(run(preview(), {"--back", dir.file("com1.bin"), dir.file("back")}, "", &back), 0);

  // Which dots each cell has, by dot number 1 to 8.
  const std::vector<std::vector<int>> raised = {{1, 2, 3, 4, 5, 6}, {7, 8}, {1, 3}, {1, 8}};
  for (bool is_back : {false, true}) {
    SCOPED_TRACE(is_back ? "back" : "front");
    Picture pic;
    ASSERT_TRUE(decode_png(read_file(dir.file(is_back ? "back-01.png" : "front-01.png")), &pic));
    SheetImage geometry{pic.width, pic.height, 1, {}};
    for (int cell = 0; cell < 4; cell++) {
      for (int dot = 1; dot <= 8; dot++) {
        int a, b, x, y;
        dot_place(cell, dot, &a, &b);
        sheet_pixel_of(&geometry, is_back, a, b, &x, &y);
        bool want = std::find(raised[cell].begin(), raised[cell].end(), dot) != raised[cell].end();
        int v = pic.at(x, y);
        // Raised dots are dark at the front; pits are pale inside a dark
        // rim at the back; the paper is lighter than both.
        bool marked = is_back ? (v != SHEET_PAPER) : (v < 128);
        EXPECT_EQ(marked, want) << "cell " << cell << " dot " << dot << " value " << v;
      }
    }
    // The back is the front mirrored: cell 0 lies at the right.
    int x0, y0;
    sheet_pixel_of(&geometry, is_back, 0, 47, &x0, &y0);
    EXPECT_EQ(x0 > pic.width / 2, is_back);
  }
}

TEST_F(Preview, ListensAsTheEmbosserOnASocket) {
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(kKnownPage, 32, 18, 1)));
  std::string socket = dir.file("emb.sock");
  PtyRunner listener;
  listen(&listener, socket, dir.file("live"));
  PtyRunner emb;
  EXPECT_EQ(run(zodiemb(), {"doc.zdi", "1", "1", "1"}, "unix:" + socket, &emb), 0) << emb.output();
  EXPECT_EQ(listener.wait_exit(10000), 0);
  EXPECT_NE(listener.output().find("live-01.png: 12 dots"), std::string::npos) << listener.output();
  EXPECT_TRUE(zodi_test::file_exists(dir.file("live-01.png")));
}

}  // namespace

// The socket's path is taken over only from a listener that has gone: a
// file there is kept, and a live listener is not robbed of its path.
TEST_F(Preview, LeavesAnythingButAStaleSocketAlone) {
  std::string path = dir.file("emb.sock");
  ASSERT_TRUE(write_file(path, "a transcriber's file"));
  PtyRunner refused;
  EXPECT_EQ(run(preview(), {"unix:" + path, dir.file("sheet")}, "", &refused), 1);
  EXPECT_NE(refused.output().find("is not a socket"), std::string::npos) << refused.output();
  EXPECT_EQ(read_file(path), "a transcriber's file");

  std::string live = dir.file("live.sock");
  PtyRunner first;
  listen(&first, live, dir.file("first"));
  PtyRunner second;
  EXPECT_EQ(run(preview(), {"unix:" + live, dir.file("second")}, "", &second), 1);
  EXPECT_NE(second.output().find("cannot listen at"), std::string::npos) << second.output();
  // The first still has its path: zodiemb reaches it there.
  ASSERT_TRUE(write_file(dir.file("doc.zdi"), make_document(kKnownPage, 32, 18, 1)));
  PtyRunner emb;
  EXPECT_EQ(run(zodiemb(), {"doc.zdi", "1", "1", "1"}, "unix:" + live, &emb), 0) << emb.output();
  EXPECT_EQ(first.wait_exit(10000), 0);
  EXPECT_FALSE(zodi_test::file_exists(live));  // removed once the run was read
}
