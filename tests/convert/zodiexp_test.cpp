// zodiexp run on documents, its output compared byte for byte, and the way
// back through zodiimp.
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

const std::string HEADER = std::string(54, ' ') + "00013218\r\n";

TEST(Zodiexp, FixtureDocumentGivesItsCells) {
  ConvertFolder f;
  write_file(f.file("in.zdi"), read_file(fixture("convert/pages.zdi")));
  write_file(f.file("out.bin"), std::string(500, 'x'));  // replaced
  kit_test::RunResult r = f.run("zodiexp", {"in.zdi", "out.bin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(read_file(f.file("out.bin")), read_file(fixture("convert/pages.bin")));
}

TEST(Zodiexp, BodiesAndTheirRecords) {
  struct Case {
    const char* what;
    std::string body, cells;
  } cases[] = {
      {"empty body", "", std::string("\0\xff", 2)},
      {"two cells and a line break", "A @ \r\n", std::string("\x02\x08\x80\0\xff", 5)},
      {"a page break is a line end", "A \x0c ", std::string("\x01\x08\0\xff", 4)},
      {"last line without a break", "A \r\nA A ", std::string("\x01\x08\x02\x08\x08\xff", 6)},
      {"dots 7 and 8", "   ! 0 1", std::string("\x04\0\x01\x10\x11\xff", 6)},
      {"dot 1 with dots 7 and 8", "A1", "\x01\x19\xff"},
      {"an odd body loses its last byte", "A A", "\x01\x08\xff"},
      {"0x1A is a control byte like the others", "A \x1a ", std::string("\x01\x08\0\xff", 4)},
  };
  for (const auto& c : cases) {
    ConvertFolder f;
    write_file(f.file("in.zdi"), HEADER + c.body);
    EXPECT_EQ(f.run("zodiexp", {"in.zdi", "out.bin"}).status, 0) << c.what;
    EXPECT_EQ(read_file(f.file("out.bin")), c.cells) << c.what;
  }
}

TEST(Zodiexp, LongestLineARecordCanHold) {
  ConvertFolder f;
  std::string line;
  for (int i = 0; i < 254; i++) line += "A ";
  write_file(f.file("in.zdi"), HEADER + line + "\r\n");
  ASSERT_EQ(f.run("zodiexp", {"in.zdi", "out.bin"}).status, 0);
  EXPECT_EQ(read_file(f.file("out.bin")), "\xfe" + std::string(254, '\x08') + std::string("\0\xff", 2));

  // One cell more cannot be held: no record is written with a wrong length
  // and no cell is dropped; the conversion fails, says where the line
  // starts, and leaves the earlier output as it was.
  std::string earlier = read_file(f.file("out.bin"));
  write_file(f.file("in.zdi"), HEADER + "A \r\n" + line + "A \r\n");
  kit_test::RunResult r = f.run("zodiexp", {"in.zdi", "out.bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zodiexp: in.zdi: the line at offset 68 has more than 254 cells\n");
  EXPECT_EQ(read_file(f.file("out.bin")), earlier);
  unlink(f.file("out.bin").c_str());
  EXPECT_EQ(f.run("zodiexp", {"in.zdi", "out.bin"}).status, 1);
  EXPECT_FALSE(zodi_test::file_exists(f.file("out.bin")));
}

// Every failure ends with status 1 and one line on standard error naming
// what is wrong, and leaves what was at the output name as it was: an
// earlier output is never deleted or emptied by a failed run.
TEST(Zodiexp, FailuresEndWithStatusOneSayWhyAndKeepTheOutput) {
  struct Case {
    const char* what;
    bool dic;
    std::string document;  // empty: no input file
    std::vector<std::string> args;
    const char* says;  // standard error
  } cases[] = {
      {"no zodi.dic", false, HEADER, {"in.zdi", "out.bin"},
       "zodiexp: cannot open zodi.dic (in the current folder): No such file or directory\n"},
      {"no input", true, "", {"in.zdi", "out.bin"}, "zodiexp: cannot open in.zdi: No such file or directory\n"},
      {"header ended by LF alone", true, std::string(54, ' ') + "00013218\nA \r\n", {"in.zdi", "out.bin"},
       "zodiexp: in.zdi is not a document: its first line is not 64 bytes\n"},
      {"header too long", true, std::string(55, ' ') + "00013218\r\n", {"in.zdi", "out.bin"},
       "zodiexp: in.zdi is not a document: its first line is not 64 bytes\n"},
      {"header line longer than 1023", true, std::string(2000, ' ') + "\r\n", {"in.zdi", "out.bin"},
       "zodiexp: in.zdi is not a document: its first line is not 64 bytes\n"},
      {"cell not in the table", true, HEADER + "A a \r\n", {"in.zdi", "out.bin"},
       "zodiexp: in.zdi: the cell at offset 66 has no entry in zodi.dic\n"},
      {"one argument", true, HEADER, {"in.zdi"}, "usage: zodiexp input output\n"},
      {"output is the input", true, HEADER, {"out.bin", "./out.bin"},
       "zodiexp: the output ./out.bin is the input file itself\n"},
      {"output in a missing folder", true, HEADER, {"in.zdi", "nowhere/out.bin"},
       "zodiexp: cannot write nowhere/out.bin: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    ConvertFolder f;
    if (!c.dic) unlink(f.file("zodi.dic").c_str());
    if (!c.document.empty()) write_file(f.file("in.zdi"), c.document);
    write_file(f.file("out.bin"), "old");
    kit_test::RunResult r = f.run("zodiexp", c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, c.says) << c.what;
    EXPECT_EQ(read_file(f.file("out.bin")), "old") << c.what;
    std::vector<std::string> left = {"out.bin"};
    if (!c.document.empty()) left.insert(left.begin(), "in.zdi");
    if (c.dic) left.push_back("zodi.dic");
    EXPECT_EQ(f.names(), left) << c.what << ": nothing may be left beside the output";
  }
}

TEST(Zodiexp, AReadFailureFailsAndLeavesNoFile) {
  ConvertFolder f;
  mkdir(f.file("in.zdi").c_str(), 0755);  // opens, but cannot be read
  EXPECT_EQ(f.run("zodiexp", {"in.zdi", "out.bin"}).status, 1);
  EXPECT_FALSE(zodi_test::file_exists(f.file("out.bin")));
}

TEST(Zodiexp, AWriteFailureFailsAndLeavesNoFile) {
  ConvertFolder f;
  std::string body;
  for (int i = 0; i < 100; i++) body += "A B C D E F G H \r\n";
  write_file(f.file("in.zdi"), HEADER + body);  // a binary cell file of 902 bytes
  EXPECT_EQ(f.run("zodiexp", {"in.zdi", "out.bin"}, 500).status, 1);
  EXPECT_FALSE(zodi_test::file_exists(f.file("out.bin")));
}

TEST(Zodiexp, BackThroughZodiimpKeepsCellsAndLines) {
  ConvertFolder f;
  std::string body = "A B 1!\r\n  = =0\x0c #1J ,!\r\n\r\nQ Q1\r\n";
  write_file(f.file("in.zdi"), HEADER + body);
  ASSERT_EQ(f.run("zodiexp", {"in.zdi", "mid.bin"}).status, 0);
  ASSERT_EQ(f.run("zodiimp", {"mid.bin", "back.zdi"}).status, 0);
  // Page breaks become line breaks; a body ending with a break gains one empty line.
  std::string expect = import_header(1, 32) + "A B 1!\r\n  = =0\r\n#1J ,!\r\n\r\nQ Q1\r\n\r\n";
  EXPECT_EQ(read_file(f.file("back.zdi")), expect);
}

}  // namespace
