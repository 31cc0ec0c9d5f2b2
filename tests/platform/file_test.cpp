// The file layer: DOS text mode both ways, truncate, delete, times, length.
#include "platform/file.h"
#include "tests/support/byte_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zodi_file_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/f.txt";
  }
  void TearDown() override {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  void put(const std::string& bytes) {
    FILE* f = fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string get() {
    FILE* f = fopen(path_.c_str(), "rb");
    std::string s;
    if (!f) return s;
    int c;
    while ((c = fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    fclose(f);
    return s;
  }
  std::string read_text() {
    FILE* f = dos_fopen(path_.c_str(), "rt");
    std::string s;
    if (!f) return "<open failed>";
    char buf[16];  // small, so lines come in pieces as with fgets on DOS
    while (fgets(buf, sizeof buf, f)) s += buf;
    fclose(f);
    return s;
  }
  std::string dir_, path_;
};

TEST_F(FileTest, TextReadingDropsCrBeforeLfAndEndsAtCtrlZ) {
  struct Case {
    std::string raw, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\nb", "a\nb"},                       // LF alone stays
      {"a\rb\r\r\n", "a\rb\r\n"},             // only the CR right before LF goes
      {"ab\r", "ab\r"},                       // CR at the very end stays
      {"ab\r\x1A" "cd", "ab\r"},
      {"line\r\n\x1Atrailing junk\r\n", "line\n"},
      {"\x1A", ""},
      {"0123456789abcdef0123\r\nxyz", "0123456789abcdef0123\nxyz"},  // longer than one fgets piece
  };
  for (const Case& c : cases) {
    put(c.raw);
    EXPECT_EQ(read_text(), c.text) << "raw: " << c.raw;
  }
}

TEST_F(FileTest, TextWritingStoresLfAsCrLf) {
  FILE* f = dos_fopen(path_.c_str(), "wt");
  ASSERT_NE(f, nullptr);
  fprintf(f, "one\ntwo %d\n", 2);
  fputs("\nend", f);
  fputc('\n', f);
  ASSERT_EQ(fclose(f), 0);
  EXPECT_EQ(get(), "one\r\ntwo 2\r\n\r\nend\r\n");

  f = dos_fopen(path_.c_str(), "at");
  ASSERT_NE(f, nullptr);
  fputs("more\n", f);
  fclose(f);
  EXPECT_EQ(get(), "one\r\ntwo 2\r\n\r\nend\r\nmore\r\n");
}

TEST_F(FileTest, TextStreamPositionsAreRawOffsets) {
  put("ab\r\ncd\r\nef");
  FILE* f = dos_fopen(path_.c_str(), "r+t");
  ASSERT_NE(f, nullptr);
  char buf[32];
  ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "ab\n");
  EXPECT_EQ(ftell(f), 4);
  ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
  fputs("\n", f);
  ASSERT_EQ(fseek(f, 4, SEEK_SET), 0);
  ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "cd\n");
  fclose(f);
  EXPECT_EQ(get(), "ab\r\ncd\r\nef\r\n");
}

TEST_F(FileTest, BinaryModeTranslatesNothing) {
  FILE* f = dos_fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite("a\nb\r\n\x1A" "c", 1, 7, f);
  fclose(f);
  EXPECT_EQ(get(), std::string("a\nb\r\n\x1A" "c", 7));
}

TEST_F(FileTest, OpenFailsForMissingFileAndBadMode) {
  EXPECT_EQ(dos_fopen((dir_ + "/missing").c_str(), "rb"), nullptr);
  EXPECT_EQ(dos_fopen((dir_ + "/missing").c_str(), "rt"), nullptr);
  EXPECT_EQ(dos_fopen(path_.c_str(), "r+++++++++b"), nullptr);
}

TEST_F(FileTest, TruncateLengthDeleteExists) {
  put("0123456789");
  FILE* f = dos_fopen(path_.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(file_length(f), 10);
  fseek(f, 0, SEEK_END);
  fputs("ab", f);  // buffered: the length must count it
  EXPECT_EQ(file_length(f), 12);
  ASSERT_EQ(file_truncate(f, 4), FILE_OK);
  EXPECT_EQ(ftell(f), 4);
  EXPECT_EQ(file_length(f), 4);
  fputs("x", f);
  fclose(f);
  EXPECT_EQ(get(), "0123x");

  EXPECT_EQ(file_exists(path_.c_str()), 1);
  EXPECT_EQ(file_is_regular(path_.c_str()), 1);
  EXPECT_EQ(file_is_regular(dir_.c_str()), 0);
  EXPECT_EQ(file_is_regular("/dev/null"), 0);
  EXPECT_EQ(file_delete(path_.c_str()), FILE_OK);
  EXPECT_EQ(file_exists(path_.c_str()), 0);
  EXPECT_EQ(file_delete(path_.c_str()), FILE_FAILED);
}

TEST_F(FileTest, TimeRoundTripsToTheSecond) {
  put("x");
  FileTime t = {2024, 2, 29, 13, 5, 59};
  ASSERT_EQ(file_set_time(path_.c_str(), &t), FILE_OK);
  FileTime back = {};
  ASSERT_EQ(file_get_time(path_.c_str(), &back), FILE_OK);
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.month, 2);
  EXPECT_EQ(back.day, 29);
  EXPECT_EQ(back.hour, 13);
  EXPECT_EQ(back.minute, 5);
  EXPECT_EQ(back.second, 59);
  EXPECT_EQ(file_get_time((dir_ + "/missing").c_str(), &back), FILE_FAILED);
}

}  // namespace

namespace {

std::string bytes_of(FILE* f) { return zodi_test::bytes_in_place(f); }

FILE* temp_with(const std::string& bytes) {
  FILE* f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fflush(f);
  return f;
}

}  // namespace

// The tail copy onto another file: every byte from the offset on, over the
// bytes at the destination offset, across many copy chunks, with bytes the
// caller left in either stream's buffer, and the positions it leaves.
TEST(FileCopyTail, CopiesEveryByteFromTheOffset) {
  std::string big;
  for (int i = 0; i < 700000; i++) big.push_back(static_cast<char>("AB \r\n\x0c"[i % 6] + (i / 6) % 3));
  struct Case {
    const char* name;
    std::string src;
    long src_offset;
    std::string dst;
    long dst_offset;
  } cases[] = {
      {"onto the end", "0123456789", 4, "abc", 3},
      {"over the middle", "0123456789", 8, "abcdef", 2},
      {"nothing to copy", "0123", 4, "ab", 2},
      {"into an empty file", "xyz", 0, "", 0},
      {"beyond many chunks", big, 1234, "head", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* src = temp_with(c.src);
    FILE* dst = temp_with(c.dst);
    // Unflushed bytes in the destination's buffer are written first.
    fseek(dst, 0, SEEK_END);
    fputc('!', dst);
    std::string dst_before = c.dst + "!";
    long copied = -1;
    ASSERT_EQ(file_copy_tail(src, c.src_offset, dst, c.dst_offset, &copied), FILE_OK);
    std::string tail = c.src.substr(static_cast<size_t>(c.src_offset));
    std::string want = dst_before.substr(0, static_cast<size_t>(c.dst_offset)) + tail;
    if (want.size() < dst_before.size()) want += dst_before.substr(want.size());
    EXPECT_EQ(copied, static_cast<long>(tail.size()));
    EXPECT_EQ(ftell(dst), c.dst_offset + static_cast<long>(tail.size()));
    EXPECT_EQ(ftell(src), static_cast<long>(c.src.size()));
    EXPECT_TRUE(bytes_of(dst) == want);
    EXPECT_TRUE(bytes_of(src) == c.src);
    fclose(src);
    fclose(dst);
  }
}

TEST_F(FileTest, CopyTailThroughTextStreamsAndFailures) {
  // A DOS text stream has no descriptor: the copy goes through a buffer,
  // reading the bytes as the stream gives them.
  put("ab\r\ncd\r\n");
  FILE* text = dos_fopen(path_.c_str(), "rt");
  ASSERT_NE(text, nullptr);
  FILE* dst = tmpfile();
  long copied = 0;
  ASSERT_EQ(file_copy_tail(text, 2, dst, 0, &copied), FILE_OK);
  EXPECT_EQ(bytes_of(dst), "\ncd\n");  // read as the text stream reads it
  fclose(text);
  fclose(dst);

  // A destination that cannot be written fails, and says so.
  FILE* src = tmpfile();
  fputs("0123", src);
  FILE* read_only = fopen(path_.c_str(), "rb");
  ASSERT_NE(read_only, nullptr);
  EXPECT_EQ(file_copy_tail(src, 0, read_only, 0, &copied), FILE_FAILED);
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(get(), "ab\r\ncd\r\n");
  fclose(read_only);
  fclose(src);
  EXPECT_EQ(file_copy_tail(nullptr, 0, nullptr, 0, &copied), FILE_FAILED);
}
