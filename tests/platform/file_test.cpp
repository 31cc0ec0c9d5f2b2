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

// Each test gets a fresh directory of its own with one path in it, path_, which names no file
// until a test or put creates it. put and get use plain fopen in binary mode, so raw bytes are set
// up and checked without help from dos_fopen; read_text is the one helper that goes through the
// layer under test.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zodi_file_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/f.txt";
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so the file goes first. Results are ignored because a
    // test may have deleted path_ itself. A test that makes another file in dir_ must delete it,
    // or the directory stays behind.
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  // Replaces the whole file. A failed assertion here leaves only put, not the test that called it.
  void put(const std::string& bytes) {
    FILE* f = fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  // A file that cannot be opened gives the same empty string as an empty file.
  std::string get() {
    FILE* f = fopen(path_.c_str(), "rb");
    std::string s;
    if (!f) return s;
    // An int, so that a byte 0xFF stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    fclose(f);
    return s;
  }
  std::string read_text() {
    FILE* f = dos_fopen(path_.c_str(), "rt");
    std::string s;
    // A marker instead of "", because empty text is a valid result: a file starting with Ctrl-Z
    // reads as "".
    if (!f) return "<open failed>";
    char buf[16];  // small, so lines come in pieces as with fgets on DOS
    while (fgets(buf, sizeof buf, f)) s += buf;
    fclose(f);
    return s;
  }
  std::string dir_, path_;
};

TEST_F(FileTest, TextReadingDropsCrBeforeLfAndEndsAtCtrlZ) {
  // Some literals are split after \x1A because a hex escape takes in every hex digit that follows,
  // and the c of "cd" is one.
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
  // put truncates, so nothing of a longer earlier case is left behind a shorter one. The longest
  // case reads as "0123456789abcde", "f0123\n" and "xyz": its CR LF falls inside the second piece.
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
  // Buffered bytes may reach the file only at the close, so its result counts, and get comes after
  // it.
  ASSERT_EQ(fclose(f), 0);
  EXPECT_EQ(get(), "one\r\ntwo 2\r\n\r\nend\r\n");

  f = dos_fopen(path_.c_str(), "at");
  ASSERT_NE(f, nullptr);
  fputs("more\n", f);
  fclose(f);
  // Appending translates only the new text; the CR LF pairs already stored do not gain a second
  // CR.
  EXPECT_EQ(get(), "one\r\ntwo 2\r\n\r\nend\r\nmore\r\n");
}

TEST_F(FileTest, TextStreamPositionsAreRawOffsets) {
  put("ab\r\ncd\r\nef");
  FILE* f = dos_fopen(path_.c_str(), "r+t");
  ASSERT_NE(f, nullptr);
  char buf[32];
  ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "ab\n");
  // The caller got three characters, "ab\n", but they took four bytes of the file, and the
  // position counts those.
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
  // The seven bytes hold a lone LF, a CR LF and a Ctrl-Z, each of which text mode would treat
  // specially. get must be compared by length too, so the expected string is built with 7.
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
  // Truncating also moves the position to the new end. Had it stayed at 12, the "x" would land
  // there after a gap of zero bytes instead of giving "0123x".
  EXPECT_EQ(ftell(f), 4);
  EXPECT_EQ(file_length(f), 4);
  fputs("x", f);
  fclose(f);
  EXPECT_EQ(get(), "0123x");

  EXPECT_EQ(file_exists(path_.c_str()), 1);
  EXPECT_EQ(file_is_regular(path_.c_str()), 1);
  // A directory and a device both exist, yet neither is a regular file.
  EXPECT_EQ(file_is_regular(dir_.c_str()), 0);
  EXPECT_EQ(file_is_regular("/dev/null"), 0);
  EXPECT_EQ(file_delete(path_.c_str()), FILE_OK);
  EXPECT_EQ(file_exists(path_.c_str()), 0);
  // Deleting a file that is already gone counts as a failure.
  EXPECT_EQ(file_delete(path_.c_str()), FILE_FAILED);
}

TEST_F(FileTest, TimeRoundTripsToTheSecond) {
  put("x");
  // A leap day and an odd second: the two-second steps of a DOS file time could not hold 59.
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

// A tmpfile vanishes when closed, so the caller's fclose is all the cleanup needed. The flush puts
// the bytes in the file itself, leaving the stream's buffer free for what a test adds later.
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
  // The pattern repeats every 18 bytes, so data shifted by a power of two, as a misplaced chunk
  // would be, cannot match by chance. It includes CR and LF, which must pass unchanged.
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
    // Starts at -1 so that the "nothing to copy" case proves the call stored its 0.
    long copied = -1;
    ASSERT_EQ(file_copy_tail(src, c.src_offset, dst, c.dst_offset, &copied), FILE_OK);
    std::string tail = c.src.substr(static_cast<size_t>(c.src_offset));
    std::string want = dst_before.substr(0, static_cast<size_t>(c.dst_offset)) + tail;
    // The copy does not shorten the destination. In "over the middle", "89" goes over "abcdef!" at
    // 2: want is first "ab89", then gains "ef!" for "ab89ef!".
    if (want.size() < dst_before.size()) want += dst_before.substr(want.size());
    EXPECT_EQ(copied, static_cast<long>(tail.size()));
    // Positions are checked before bytes_of touches the streams. The destination stands just after
    // the last byte copied, the source at its end, even when nothing was copied.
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
  // Offset 2 is the raw place of the first CR. The text stream drops both CRs from there on, so
  // six stored bytes arrive as four.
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
  // Null streams are refused with a failure.
  EXPECT_EQ(file_copy_tail(nullptr, 0, nullptr, 0, &copied), FILE_FAILED);
}

// The seam: every stream and call of the file layer reaches file_calls, and
// a call failing underneath a stream is seen by its user.
#include "platform/file_calls.h"
#include "platform/file_faults.h"
#include "platform/file_replace.h"

#include <set>

namespace {

// The lambdas below capture nothing, so they record into this shared set; clear it before a run.
// Repeated calls leave one entry.
std::set<std::string> seen;

// A table that notes each call by name and makes it as the system would.
FileCalls noting_calls() {
  // Each entry forwards to file_calls_system(), not to file_calls: once this table is installed
  // there, that would make the entry call itself without end.
  static FileCalls t;
  t.open = [](const char* p, int fl, mode_t m) { seen.insert("open"); return file_calls_system().open(p, fl, m); };
  t.close = [](int fd) { seen.insert("close"); return file_calls_system().close(fd); };
  t.read = [](int fd, void* b, size_t n) { seen.insert("read"); return file_calls_system().read(fd, b, n); };
  t.write = [](int fd, const void* b, size_t n) { seen.insert("write"); return file_calls_system().write(fd, b, n); };
  t.pread = [](int fd, void* b, size_t n, off_t o) { seen.insert("pread"); return file_calls_system().pread(fd, b, n, o); };
  t.pwrite = [](int fd, const void* b, size_t n, off_t o) {
    seen.insert("pwrite");
    return file_calls_system().pwrite(fd, b, n, o);
  };
  t.seek = [](int fd, off_t o, int w) { seen.insert("seek"); return file_calls_system().seek(fd, o, w); };
  t.datasync = [](int fd) { seen.insert("datasync"); return file_calls_system().datasync(fd); };
  t.fsync = [](int fd) { seen.insert("fsync"); return file_calls_system().fsync(fd); };
  t.truncate = [](int fd, off_t l) { seen.insert("truncate"); return file_calls_system().truncate(fd, l); };
  t.allocate = [](int fd, off_t l) { seen.insert("allocate"); return file_calls_system().allocate(fd, l); };
  t.copy_range = [](int i, off_t* io, int o, off_t* oo, size_t n) {
    seen.insert("copy_range");
    return file_calls_system().copy_range(i, io, o, oo, n);
  };
  t.rename = [](const char* a, const char* b) { seen.insert("rename"); return file_calls_system().rename(a, b); };
  t.unlink = [](const char* p) { seen.insert("unlink"); return file_calls_system().unlink(p); };
  t.stat = [](const char* p, struct stat* s) { seen.insert("stat"); return file_calls_system().stat(p, s); };
  t.lstat = [](const char* p, struct stat* s) { seen.insert("lstat"); return file_calls_system().lstat(p, s); };
  t.fstat = [](int fd, struct stat* s) { seen.insert("fstat"); return file_calls_system().fstat(fd, s); };
  t.chmod = [](int fd, mode_t m) { seen.insert("chmod"); return file_calls_system().chmod(fd, m); };
  t.chown = [](int fd, uid_t u, gid_t g) { seen.insert("chown"); return file_calls_system().chown(fd, u, g); };
  t.set_times = [](const char* p, const struct timespec ts[2]) {
    seen.insert("set_times");
    return file_calls_system().set_times(p, ts);
  };
  return t;
}

TEST_F(FileTest, EveryStreamAndCallGoesThroughTheSeam) {
  seen.clear();
  file_calls = noting_calls();
  FILE* f = dos_fopen(path_.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  std::fputs("0123456789", f);
  // The seek is needed between writing and reading on the same stream.
  std::fseek(f, 2, SEEK_SET);
  char buf[4];
  EXPECT_EQ(std::fread(buf, 1, 4, f), 4u);
  EXPECT_EQ(file_length(f), 10);
  EXPECT_EQ(file_truncate(f, 5), FILE_OK);
  EXPECT_EQ(file_commit(f), REPLACE_OK);
  FILE* copy = dos_fopen((dir_ + "/copy").c_str(), "wb");
  long copied = 0;
  EXPECT_EQ(file_copy_tail(f, 0, copy, 0, &copied), FILE_OK);
  std::fclose(copy);
  std::fclose(f);
  FileTime t = {2024, 1, 2, 3, 4, 5};
  EXPECT_EQ(file_set_time(path_.c_str(), &t), FILE_OK);
  EXPECT_EQ(file_get_time(path_.c_str(), &t), FILE_OK);
  FILE* text = dos_fopen(path_.c_str(), "rt");
  ASSERT_NE(text, nullptr);
  std::fclose(text);
  // TearDown removes only path_, so the second file has to go here for rmdir to succeed.
  EXPECT_EQ(file_delete((dir_ + "/copy").c_str()), FILE_OK);
  file_calls_restore();
  // Only the calls these steps must bring about are listed; others in the table, such as rename
  // and chown, are not demanded.
  for (const char* call : {"open", "close", "read", "write", "seek", "fsync", "truncate", "copy_range", "unlink",
                           "stat", "fstat", "set_times"}) {
    EXPECT_EQ(seen.count(call), 1u) << call << " did not reach the seam";
  }
}

// Each call of a write, a flush and a close through a stream, failing in
// turn: the stream's user is told, every time.
TEST_F(FileTest, ACallFailingUnderAStreamIsSeen) {
  const std::string content(20000, 'x');  // more than one stdio buffer
  for (const char* mode : {"wb", "wt"}) {
    bool reached = true;
    // n picks which call fails. The loop ends at the first n beyond the calls made, when no fault
    // fires and the whole sequence must succeed.
    for (long n = 1; reached; ++n) {
      file_faults_install();
      FILE* f = dos_fopen(path_.c_str(), mode);
      ASSERT_NE(f, nullptr);
      // Armed after the open, which has to succeed for there to be a stream to test.
      file_faults_arm(n, FAULT_FAIL);
      bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
      // The call stands left of &&, so it runs even after an earlier failure; likewise fclose
      // below, which must always release the stream.
      if (std::strcmp(mode, "wb") == 0) ok = file_commit(f) == REPLACE_OK && ok;
      ok = std::fclose(f) == 0 && ok;
      reached = file_faults_fired();
      std::string call = file_faults_fired_call();
      file_faults_remove();
      // Checks both directions: a fault that fired must be reported, and a run without one must
      // not report failure.
      EXPECT_EQ(ok, !reached) << mode << ": call " << n << " (" << call << ") failed unseen";
      // Stops the loop if faults never cease to fire.
      ASSERT_LT(n, 100);
    }
  }
}

}  // namespace
