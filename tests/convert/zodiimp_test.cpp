// zodiimp run on binary cell files, its output compared byte for byte.
#include "tests/convert/convert_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

using kit_test::ConvertFolder;
using kit_test::fixture;
using kit_test::import_header;
using zodi_test::read_file;
using zodi_test::write_file;

// count line records of the given number of cells, each cell dot 1.
std::string records(int count, int cells) {
  std::string s;
  // A record is a length byte and then that many 0x08 bytes, so records(2, 3) gives 03 08 08 08
  // twice, and with cells 0 a record is one zero byte. cells must stay below 255, since 0xff in
  // the length position is the end mark.
  for (int i = 0; i < count; i++) s += std::string(1, static_cast<char>(cells)) + std::string(static_cast<size_t>(cells), '\x08');
  return s;
}

TEST(Zodiimp, FixtureFileGivesItsDocument) {
  ConvertFolder f;
  write_file(f.file("in.bin"), read_file(fixture("convert/sample.bin")));
  kit_test::RunResult r = f.run("zodiimp", {"in.bin", "out.zdi"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");  // prints nothing
  EXPECT_EQ(read_file(f.file("out.zdi")), read_file(fixture("convert/sample.zdi")));
  // Comparing with the fixture shows only that the two files agree; this also puts the result
  // through the document checks the editor uses.
  EXPECT_TRUE(kit_test::editor_accepts(f.file("out.zdi")));
}

std::string repeated(int count, const std::string& text) {
  std::string s;
  for (int i = 0; i < count; i++) s += text;
  return s;
}

TEST(Zodiimp, RecordsCellsAndHeaderNumbers) {
  struct Case {
    const char* what;
    // Inputs holding a zero byte are built with an explicit length, as a plain literal would end
    // at the first zero. In the incomplete case the second record announces 10 cells (0x0a) but
    // only 5 follow, so the whole record is dropped and just "A " remains.
    std::string input, document;
  } cases[] = {
      {"empty input", "", import_header(1, 32)},
      {"one empty line", std::string("\0\xff", 2), import_header(1, 32) + "\r\n"},
      {"dots 7 and 8", std::string("\x04\x00\x01\x10\x11\xff", 6), import_header(1, 32) + "   ! 0 1\r\n"},
      {"dot 1 and dot 4", "\x02\x08\x80\xff", import_header(1, 32) + "A @ \r\n"},
      {"14 lines", records(14, 1), import_header(1, 32) + repeated(14, "A \r\n")},
      {"incomplete last record", std::string("\x01\x08\x0a\x08\x08\x08\x08\x08", 8), import_header(1, 32) + "A \r\n"},
      {"no end mark", "\x01\x08", import_header(1, 32) + "A \r\n"},
      // The end mark ends the file even when bytes follow it.
      {"end mark then more", std::string("\x01\x08\xff", 3) + std::string(300, '\x08'), import_header(1, 32) + "A \r\n"},
  };
  for (const auto& c : cases) {
    // A new folder for each case means an out.zdi from an earlier case can't pass for this one's
    // output.
    ConvertFolder f;
    write_file(f.file("in.bin"), c.input);
    kit_test::RunResult r = f.run("zodiimp", {"in.bin", "out.zdi"});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(read_file(f.file("out.zdi")), c.document) << c.what;
    EXPECT_TRUE(kit_test::editor_accepts(f.file("out.zdi"))) << c.what;
  }
}

TEST(Zodiimp, PageCountAndWidth) {
  struct Case {
    std::string input;
    // Pages are the lines divided by 14, rounded up: 14 lines give 0001, 15 give 0002, 29 give
    // 0003. 140000 lines would need 10000 pages, and the four-digit field stops at 9999. The width
    // is that of the longest line, but not below 32 or above 99.
    const char* numbers;  // page count, width, lines per page
  } cases[] = {
      {records(14, 1), "00013214"},
      {records(15, 1), "00023214"},
      {records(28, 0), "00023214"},
      {records(29, 0), "00033214"},
      {records(1, 40) + records(1, 35), "00014014"},
      {records(3, 32), "00013214"},
      {records(1, 120), "00019914"},  // wider than the two-digit field: 99, every cell kept
      {records(140000, 0), "99993214"},
  };
  for (const auto& c : cases) {
    ConvertFolder f;
    write_file(f.file("in.bin"), c.input + "\xff");
    ASSERT_EQ(f.run("zodiimp", {"in.bin", "out.zdi"}).status, 0);
    std::string doc = read_file(f.file("out.zdi"));
    // Stops here on a short document, because substr throws when its start lies past the end.
    ASSERT_GE(doc.size(), 64u);
    // The numbers follow the 10 characters of "ZODI;-k=1;" and 44 spaces, so they start at offset
    // 54 and the line break at 62.
    EXPECT_EQ(doc.substr(54, 8), c.numbers);
    EXPECT_EQ(doc.substr(62, 2), "\r\n");
  }
  ConvertFolder f;
  write_file(f.file("in.bin"), records(1, 120));
  ASSERT_EQ(f.run("zodiimp", {"in.bin", "out.zdi"}).status, 0);
  // The header's width stops at 99, yet all 120 cells are in the body: 64 header bytes, 120
  // two-character cells and one line break.
  EXPECT_EQ(read_file(f.file("out.zdi")).size(), 64u + 240 + 2);
}

// Every failure ends with status 1 and one line on standard error naming
// what is wrong; the output name keeps what it held.
TEST(Zodiimp, FailuresEndWithStatusOneSayWhyAndKeepTheOutput) {
  struct Case {
    const char* what;
    bool dic, input;
    std::vector<std::string> args;
    const char* says;  // standard error
  } cases[] = {
      {"no zodi.dic", false, true, {"in.bin", "out.zdi"},
       "zodiimp: cannot open zodi.dic (in the current folder): No such file or directory\n"},
      {"no input", true, false, {"in.bin", "out.zdi"}, "zodiimp: cannot open in.bin: No such file or directory\n"},
      {"output folder missing", true, true, {"in.bin", "nowhere/out.zdi"},
       "zodiimp: cannot write nowhere/out.zdi: No such file or directory\n"},
      {"one argument", true, true, {"in.bin"}, "usage: zodiimp input output\n"},
      {"no arguments", true, true, {}, "usage: zodiimp input output\n"},
      {"name too long", true, true, {"in.bin", std::string(1100, 'x')}, "zodiimp: a file name is too long\n"},
      {"output is the input", true, true, {"out.zdi", "./out.zdi"},
       "zodiimp: the output ./out.zdi is the input file itself\n"},
  };
  for (const auto& c : cases) {
    ConvertFolder f;
    if (!c.dic) unlink(f.file("zodi.dic").c_str());
    if (c.input) write_file(f.file("in.bin"), "\x01\x08\xff");
    // This is the earlier output that must survive, and in the last case also the input, reached
    // under two spellings of one name.
    write_file(f.file("out.zdi"), "old");
    kit_test::RunResult r = f.run("zodiimp", c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, c.says) << c.what;
    EXPECT_EQ(read_file(f.file("out.zdi")), "old") << c.what;
    // A missing output folder must not be created by the failed run.
    EXPECT_FALSE(zodi_test::file_exists(f.file("nowhere"))) << c.what;
  }
}

TEST(Zodiimp, AReadFailureFailsAndLeavesNoDocument) {
  ConvertFolder f;
  mkdir(f.file("in.bin").c_str(), 0755);  // opens, but cannot be read
  EXPECT_EQ(f.run("zodiimp", {"in.bin", "out.zdi"}).status, 1);
  EXPECT_FALSE(zodi_test::file_exists(f.file("out.zdi")));
}

TEST(Zodiimp, AWriteFailureFailsAndLeavesNoDocument) {
  ConvertFolder f;
  write_file(f.file("in.bin"), records(40, 32) + "\xff");  // a document of 2,704 bytes
  // The limit is set in the child process only, so the test can still write its 1,321-byte input.
  // At 1000 bytes the converter fails partway through the document.
  kit_test::RunResult r = f.run("zodiimp", {"in.bin", "out.zdi"}, 1000);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(zodi_test::file_exists(f.file("out.zdi")));
}

TEST(Zodiimp, CellMissingFromTheTableFailsAndLeavesNoDocument) {
  ConvertFolder f;
  std::string dic = read_file(f.file("zodi.dic"));
  // Each table entry takes 4 bytes, so pattern 5 is at offsets 20 to 23. Writing back the same
  // number of bytes keeps the later entries in place.
  dic.replace(5 * 4, 4, std::string(4, '\0'));  // no entry for pattern 5 (dots 1 3)
  write_file(f.file("zodi.dic"), dic);
  write_file(f.file("in.bin"), std::string("\x01\x08\x02\x08\x0a\xff", 6));  // 0x0a is dots 1 3
  write_file(f.file("out.zdi"), "old");
  kit_test::RunResult r = f.run("zodiimp", {"in.bin", "out.zdi"});
  EXPECT_EQ(r.status, 1);
  // The offset counts from 0 over the whole input, length bytes included: 01 08 02 08 come before
  // the 0x0a. The cells ahead of it convert, so the failure comes after good data.
  EXPECT_EQ(r.err, "zodiimp: in.bin: the cell at offset 4 has no entry in zodi.dic\n");
  // The earlier file at the name stays; none appears where there was none.
  EXPECT_EQ(read_file(f.file("out.zdi")), "old");
  unlink(f.file("out.zdi").c_str());
  EXPECT_EQ(f.run("zodiimp", {"in.bin", "out.zdi"}).status, 1);
  // The exact list also shows that no temporary file stays behind; run_in has already removed its
  // own capture files.
  EXPECT_EQ(f.names(), (std::vector<std::string>{"in.bin", "zodi.dic"}));
}

}  // namespace
