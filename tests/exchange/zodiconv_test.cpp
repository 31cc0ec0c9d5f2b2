// zodiconv run as a user runs it: round trips from documents through every
// format and back to the same bytes, hand-written files of each format,
// malformed inputs refused with their place, outputs never left half
// written, every PEF checked by xmllint, and the Unicode text checked
// against liblouis's own reading of the BRF.
#include "tests/convert/kit_run.h"
#include "tests/exchange/sample_books.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using exchange_test::BRAILLE_ASCII;
using exchange_test::document;
using exchange_test::line;
using exchange_test::lines;
using kit_test::RunResult;
using zodi_test::read_file;
using zodi_test::TempDir;
using zodi_test::write_file;

std::string fixture(const std::string& name) { return read_file(std::string(ZODI_FIXTURES) + "/exchange/" + name); }

struct Folder {
  TempDir dir;
  std::string file(const std::string& name) const { return dir.file(name); }
  RunResult conv(const std::vector<std::string>& args) const {
    return kit_test::run_in(dir.path(), kit_test::kit_program("zodiconv"), args);
  }
  // Writes bytes to name, converts it to out, and gives out's bytes ("" and
  // a test failure when the conversion failed).
  std::string convert(const std::string& name, const std::string& bytes, const std::string& out,
                      std::vector<std::string> extra = {}) const {
    write_file(file(name), bytes);
    extra.push_back(name);
    extra.push_back(out);
    RunResult r = conv(extra);
    EXPECT_EQ(r.status, 0) << name << " -> " << out << ": " << r.err;
    return read_file(file(out));
  }
};

struct Book {
  const char* what;
  std::string zdi;
  bool eight;
  std::string from_pef = "";  // what PEF gives back, when it cannot keep every byte
};

std::vector<Book> books() {
  return {
      {"implicit pages, the last one partial", document(lines(3 * 18 + 5, 1)), false},
      {"explicit pages, empty lines and an empty page",
       document(lines(3, 2) + line(4, 9) + "\f " + lines(1, 3) + "\f \f " + lines(2, 4) + "\r\n\f " + lines(18, 5) +
                line(6, 6)),
       false},
      {"empty body", document(""), false},
      {"ends without a break", document(lines(2, 7) + line(9, 7)), false},
      {"ends with a page break", document(lines(2, 8) + line(3, 8) + "\f "), false},
      {"ends at a full page", document(lines(36, 9)), false},
      // A PEF page cannot tell a missing last line break on a full page: the
      // line gets one.
      {"a full page whose last line has no break", document(lines(17, 10) + line(5, 10)), false,
       document(lines(17, 10) + line(5, 10) + "\r\n")},
      {"blank cells and empty lines", document("    \r\n\r\n  \r\n" + lines(2, 11) + "\r\n"), false},
      // PEF's cols are raised to the longest line, at most 99 in a header.
      {"the longest line", document(line(510, 12) + "\r\n" + line(99, 13) + "\r\n"), false,
       document(line(510, 12) + "\r\n" + line(99, 13) + "\r\n", 99)},
      {"14 lines a page, 40 cells", document(lines(30, 14), 40, 14), false},
      {"eight-dot groups", document(lines(40, 15, "\r\n", true) + line(3, 3, true) + "\f " + line(2, 1, true)), true},
  };
}

// The page format options a format without one needs for the book.
std::vector<std::string> page_format_of(const std::string& zdi) {
  return {"--cells", zdi.substr(58, 2), "--lines", zdi.substr(60, 2)};
}

TEST(Zodiconv, RoundTripsGiveTheSameBytes) {
  for (const Book& b : books()) {
    for (const char* ext : {"brf", "txt", "pef", "bse"}) {
      bool six_only = std::string(ext) == "brf" || std::string(ext) == "bse";
      if (b.eight && six_only) continue;
      Folder f;
      std::string there = std::string("book.") + ext;
      f.convert("book.zdi", b.zdi, there);
      bool sized = std::string(ext) == "brf" || std::string(ext) == "txt";
      std::string back = f.convert(there, read_file(f.file(there)), "back.zdi",
                                   sized ? page_format_of(b.zdi) : std::vector<std::string>{});
      bool pef = std::string(ext) == "pef";
      EXPECT_EQ(back, pef && !b.from_pef.empty() ? b.from_pef : b.zdi) << b.what << " through " << ext;
    }
  }
}

TEST(Zodiconv, TheKitSampleComesBackWithoutOptions) {
  Folder f;
  std::string sample = read_file(kit_test::kit_program("sample.zdi"));
  ASSERT_FALSE(sample.empty());
  for (const char* ext : {"txt", "pef"}) {
    std::string there = std::string("sample.") + ext;
    f.convert("sample.zdi", sample, there);
    EXPECT_EQ(f.convert(there, read_file(f.file(there)), "back.zdi"), sample) << ext;
  }
  // The sample's kanji are eight-dot cells: BRF and .bse keep them only as
  // six dots, so the cells come back without dots 7 and 8.
  for (const char* ext : {"brf", "bse"}) {
    std::string there = std::string("sample.") + ext;
    RunResult refused = f.conv({"sample.zdi", there});
    EXPECT_EQ(refused.status, 1) << ext;
    EXPECT_NE(refused.err.find("page 1, line 1 holds an eight-dot cell"), std::string::npos) << refused.err;
    EXPECT_FALSE(zodi_test::file_exists(f.file(there)));
    RunResult r = f.conv({"--drop-8", "sample.zdi", there});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("eight-dot cells written with six dots"), std::string::npos) << r.err;
    std::string six = sample;
    for (size_t i = 64; i + 1 < six.size(); i += 2) {
      if (six[i] >= 0x20 && (six[i + 1] == '!' || six[i + 1] == '0' || six[i + 1] == '1')) six[i + 1] = ' ';
    }
    EXPECT_EQ(f.convert(there, read_file(f.file(there)), "back.zdi"), six) << ext;
  }
}

TEST(Zodiconv, HandWrittenFilesOfEachFormat) {
  struct Case {
    const char* file;
    const char* expected;
  } cases[] = {
      {"tiny.brf", "tiny.zdi"}, {"tiny-lower.brf", "tiny.zdi"}, {"tiny.txt", "tiny.zdi"},
      {"tiny.bse", "tiny.zdi"}, {"tiny.pef", "tiny.zdi"},
  };
  for (const Case& c : cases) {
    Folder f;
    std::string name = c.file;
    std::string in = "in" + name.substr(name.find('.'));
    EXPECT_EQ(f.convert(in, fixture(c.file), "out.zdi"), fixture(c.expected)) << c.file;
  }
  // Two volumes: a page break between them; eight dots kept; the foreign
  // elements and what they hold skipped.
  Folder f;
  EXPECT_EQ(f.convert("in.pef", fixture("volumes.pef"), "out.zdi"),
            std::string(54, ' ') + "00022004\r\nA1A!\r\nA \f B ");
}

TEST(Zodiconv, PageEndsOfBrfComeBackAsTheDocumentHadThem) {
  // 3 lines a page: a form feed after a full page is the page's end by
  // counting; before that it is a page break on the line it follows; in the
  // middle of a line it ends that line.
  struct Case {
    const char* what;
    std::string brf, body;
  } cases[] = {
      {"full page", "A\r\nB\r\nC\r\n\fD\r\n", "A \r\nB \r\nC \r\nD \r\n"},
      {"short page", "A\r\n\fB", "A \f B "},
      {"empty line before the page end", "A\r\n\r\n\fB", "A \r\n\f B "},
      {"form feed inside a line", "AB\fC", "A B \f C "},
      {"empty page", "A\r\n\f\fB", "A \f \f B "},
      {"a form feed at the start", "\fA", "\f A "},
      {"LF and CR alone end lines", "A\nB\rC", "A \r\nB \r\nC "},
      {"the DOS end mark ends the file", "A\r\n\x1a" "garbage", "A \r\n"},
  };
  for (const Case& c : cases) {
    Folder f;
    std::string doc = f.convert("in.brf", c.brf, "out.zdi", {"--lines", "3"});
    EXPECT_EQ(doc.substr(64), c.body) << c.what;
  }
}

TEST(Zodiconv, PageFormatOfAFileWithoutOne) {
  // At least the kit's 32 cells and 18 lines, more for a longer line or
  // page; a page longer than a header can hold is counted every 25 lines.
  Folder f;
  std::string doc = f.convert("in.brf", std::string(40, 'A') + "\r\n", "out.zdi");
  EXPECT_EQ(doc.substr(58, 4), "4018");
  std::string twenty;
  for (int i = 0; i < 20; i++) twenty += "A\r\n";
  EXPECT_EQ(f.convert("in.brf", twenty + "\f", "out.zdi").substr(58, 4), "3220");
  std::string long_page;
  for (int i = 0; i < 120; i++) long_page += "A\r\n";
  write_file(f.file("long.brf"), long_page);
  RunResult r = f.conv({"long.brf", "long.zdi"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("counted every 25 lines"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(f.file("long.zdi")).substr(54, 8), "00053225");
}

TEST(Zodiconv, MalformedInputsAreRefusedWithTheirPlace) {
  const std::string bse_header = std::string(504, ' ') + "00013218\r\n";
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"BRF byte above the braille ASCII range", "in.brf", "AB\r\nC\x7f", "line 2, column 2: byte 0x7f"},
      {"BRF byte of the upper half", "in.brf", "A\xe3", "line 1, column 2: byte 0xe3"},
      {"BRF control byte", "in.brf", "A\r\n\tB", "line 2, column 1: byte 0x09"},
      {"text with a letter", "in.txt", "⠁\n⠁⠃a", "line 2, column 3: U+0061 is not a braille cell"},
      {"text with a kana", "in.txt", "⠁あ", "line 1, column 2: U+3042"},
      {".bse header cut short", "in.bse", std::string(300, ' ') + "00013218\r\nAB\r\n", "not a .bse file"},
      {".bse header without its numbers", "in.bse", std::string(512, ' ') + "\r\nAB\r\n", "not a .bse file"},
      {".bse body byte", "in.bse", bse_header + "AB\r\nC~D\x01", "line 3, column 4: byte 0x01"},
      {"bad XML", "in.pef", "<pef xmlns=\"http://www.daisy.org/ns/2008/pef\">\n<body>\n<volume>\n</body></pef>",
       "not well-formed XML: line 4"},
      {"wrong namespace", "in.pef", "<pef xmlns=\"urn:other\"><body/></pef>", "the root element is not pef"},
      {"no namespace", "in.pef", "<pef><body/></pef>", "the root element is not pef"},
      {"not braille in a row", "in.pef",
       "<pef xmlns=\"http://www.daisy.org/ns/2008/pef\"><body><volume cols=\"9\" rows=\"9\"><section>\n"
       "<page><row>⠁</row></page><page><row>⠁</row><row>⠁x</row></page></section></volume></body></pef>",
       "line 2: page 2, row 2: U+0078 is not a braille cell"},
      {"PEF without pages", "in.pef", "<pef xmlns=\"http://www.daisy.org/ns/2008/pef\"><body/></pef>", "no pages"},
      {"document with a lower-case letter", "in.zdi", document("A \r\nA a "), "page 1, line 2"},
      {"document cut in a cell", "in.zdi", document(lines(18, 1) + "A"), "page 2, line 1: the body ends in the middle"},
      {"document with a lone CR", "in.zdi", document("A \rA "), "page 1, line 1: not a cell"},
      {"document header too short", "in.zdi", std::string(60, ' ') + "\r\nA ", "not a document"},
  };
  for (const Case& c : cases) {
    Folder f;
    write_file(f.file(c.name), c.bytes);
    write_file(f.file("out.zdi.keep"), "old");
    std::string out = std::string(c.name) == "in.zdi" ? "out.brf" : "out.zdi";
    write_file(f.file(out), "old");
    RunResult r = f.conv({c.name, out});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(std::string("zodiconv: ") + c.name + ": "), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(read_file(f.file(out)), "old") << c.what;
    EXPECT_FALSE(zodi_test::file_exists(f.file(out + ".zodi-new"))) << c.what;
  }
}

TEST(Zodiconv, CommandLineMistakes) {
  Folder f;
  write_file(f.file("in.zdi"), document("A \r\n"));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"in.zdi"}, "usage: zodiconv"},
      {{"in.zdi", "out.doc"}, "out.doc: the extension names no format"},
      {{"--to", "rtf", "in.zdi", "out"}, "--from and --to take one of"},
      {{"--cells", "100", "in.zdi", "out.brf"}, "--cells and --lines take a number from 0 to 99"},
      {{"--volume-pages", "0", "in.zdi", "out.pef"}, "--volume-pages takes"},
      {{"in.zdi", "in.zdi"}, "the output is the input itself"},
      {{"missing.brf", "out.zdi"}, "cannot open missing.brf"},
  };
  for (const Case& c : cases) {
    RunResult r = f.conv(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(read_file(f.file("in.zdi")), document("A \r\n"));
  // The formats named by option instead of by extension.
  write_file(f.file("book"), "AB\r\n");
  RunResult r = f.conv({"--from", "BRF", "--to", "txt", "book", "book.out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(f.file("book.out")), "⠁⠃\n");
}

TEST(Zodiconv, EightDotCellsInBrfAreRefusedWithTheirPlace) {
  Folder f;
  std::string doc = document(lines(18, 1) + lines(2, 2) + "A0\r\n" + "B1\r\n");
  write_file(f.file("in.zdi"), doc);
  RunResult r = f.conv({"in.zdi", "out.brf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("page 2, line 3 holds an eight-dot cell"), std::string::npos) << r.err;
  r = f.conv({"--drop-8", "in.zdi", "out.brf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("warning: 2 eight-dot cells written with six dots"), std::string::npos) << r.err;
  std::string brf = read_file(f.file("out.brf"));
  EXPECT_EQ(brf.substr(brf.size() - 6), "A\r\nB\r\n");
}

TEST(Zodiconv, PefOptionsAndXmllint) {
  Folder f;
  std::string doc = document(lines(3 * 18 + 2, 3));
  std::string pef =
      f.convert("in.zdi", doc, "out.pef", {"--title", "Tom & <Jerry>", "--volume-pages", "2", "--duplex"});
  EXPECT_NE(pef.find("<dc:title>Tom &amp; &lt;Jerry&gt;</dc:title>"), std::string::npos);
  EXPECT_NE(pef.find("<dc:format>application/x-pef+xml</dc:format>"), std::string::npos);
  EXPECT_NE(pef.find("<dc:identifier>urn:zodi:"), std::string::npos);
  EXPECT_NE(pef.find("<dc:date>"), std::string::npos);
  size_t volumes = 0;
  for (size_t at = pef.find("<volume cols=\"32\" rows=\"18\" rowgap=\"0\" duplex=\"true\">"); at != std::string::npos;
       at = pef.find("<volume ", at + 1)) {
    volumes++;
  }
  EXPECT_EQ(volumes, 2u);  // four pages, two a volume
  RunResult lint = kit_test::run_in(f.dir.path(), "/usr/bin/xmllint", {"--noout", "out.pef"});
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_EQ(f.convert("out.pef", pef, "back.zdi"), doc);

  // The same book gives the same identifier; the date can be fixed.
  setenv("SOURCE_DATE_EPOCH", "86400", 1);
  std::string again = f.convert("in.zdi", doc, "again.pef");
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_NE(again.find("<dc:date>1970-01-02</dc:date>"), std::string::npos);
  EXPECT_EQ(again.substr(again.find("<dc:identifier>"), 40), pef.substr(pef.find("<dc:identifier>"), 40));
  // The title comes from the input's name by default.
  EXPECT_NE(again.find("<dc:title>in</dc:title>"), std::string::npos);
}

// A title whose bytes an XML parser refuses would make the whole PEF
// unreadable: it is refused and nothing is written; any character XML
// holds is written as it stands (control characters as blanks).
TEST(Zodiconv, APefTitleMustBeTextXmlHolds) {
  Folder f;
  write_file(f.file("in.zdi"), document(lines(2, 1)));
  struct Case {
    const char* what;
    std::string title;
  } refused[] = {
      {"a lone continuation byte", "a\x80"},
      {"a character cut short", "ab\xe3\x81"},
      {"an overlong form of /", "\xc0\xaf"},
      {"an overlong three-byte form", "\xe0\x80\xaf"},
      {"a surrogate", "\xed\xa0\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
      {"U+FFFE", "\xef\xbf\xbe"},
  };
  for (const Case& c : refused) {
    RunResult r = f.conv({"--title", c.title, "in.zdi", "out.pef"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("out.pef: the title is not UTF-8 text that XML can hold"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(f.file("out.pef"))) << c.what;
  }
  std::string title = "点字 \xf0\x9f\x93\x96 \xef\xbf\xbd\x7f\ttab\x01";
  RunResult r = f.conv({"--title", title, "in.zdi", "out.pef"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string pef = read_file(f.file("out.pef"));
  EXPECT_NE(pef.find("<dc:title>点字 \xf0\x9f\x93\x96 \xef\xbf\xbd\x7f\ttab </dc:title>"), std::string::npos) << pef;
  RunResult lint = kit_test::run_in(f.dir.path(), "/usr/bin/xmllint", {"--noout", "out.pef"});
  EXPECT_EQ(lint.status, 0) << lint.err;
}

TEST(Zodiconv, EveryPefWrittenIsWellFormed) {
  for (const Book& b : books()) {
    Folder f;
    f.convert("book.zdi", b.zdi, "book.pef");
    RunResult lint = kit_test::run_in(f.dir.path(), "/usr/bin/xmllint", {"--noout", "book.pef"});
    EXPECT_EQ(lint.status, 0) << b.what << ": " << lint.err;
  }
}

// Runs a program with standard input from a file and standard output into one.
int run_piped(const std::string& program, const std::vector<std::string>& args, const std::string& in,
              const std::string& out) {
  pid_t pid = fork();
  if (pid == 0) {
    int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(i, 0);
    dup2(o, 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The lines of a text, without line ends and form feeds.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r' && c != '\f') {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

TEST(Zodiconv, UnicodeTextAgreesWithLiblouisReadingOfTheBrf) {
  Folder f;
  std::string doc = document(lines(2 * 18 + 7, 4) + "      \r\n" + line(64, 0) + "\f " + line(30, 5));
  std::string brf = f.convert("in.zdi", doc, "out.brf");
  std::string txt = f.convert("in.zdi", doc, "out.txt");
  // liblouis reads a line at a time and takes CR and FF for cells: it gets
  // the BRF's lines without them, and its escape character doubled.
  std::string plain;
  for (const std::string& l : text_lines(brf)) {
    for (char c : l) plain += c == '\\' ? std::string("\\\\") : std::string(1, c);
    plain += "\n";
  }
  write_file(f.file("plain.brf"), plain);
  int rc = run_piped("/usr/bin/lou_translate", {"--backward", "en-us-brf.dis,unicode-braille.utb"}, f.file("plain.brf"),
                     f.file("louis.txt"));
  ASSERT_EQ(rc, 0) << "lou_translate (liblouis-bin) failed";
  EXPECT_EQ(text_lines(read_file(f.file("louis.txt"))), text_lines(txt));
  EXPECT_EQ(text_lines(txt).size(), 2u * 18 + 7 + 3);
}

}  // namespace
