// zodiemb embossing a BRF, run as a user runs it with COM1 captured in a
// file: the book made into a BRF and into a ".bse" by zodiconv must come
// out on the same sheets, the BRF's bytes going out as they stand, a page
// range cutting the file at its page ends; a file of no BRF is refused with
// its place before anything is sent.
#include "tests/convert/kit_run.h"
#include "tests/embosser/zodiemb_capture.h"
#include "tests/exchange/sample_books.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exchange_test::document;
using exchange_test::line;
using exchange_test::lines;
using zodi_test::read_file;
using zodi_test::write_file;

const std::string RESET = "\x1b\x1b" "F00";
const std::string FORM_18 = "\x1b\x1b" "F14";  // the code zodiemb sends for 18 lines a page
const std::string PAGE_END = "\r\n\f";

using Emboss = zodi_test::ZodiembRun;

struct Folder {
  zodi_test::TempDir dir;

  Folder() { EXPECT_TRUE(zodi_test::zodiemb_kit_files(dir)); }

  void convert(const std::string& from, const std::string& to) {
    kit_test::RunResult r = kit_test::run_in(dir.path(), kit_test::kit_program("zodiconv"), {from, to});
    EXPECT_EQ(r.status, 0) << from << " -> " << to << ": " << r.err;
  }

  Emboss emboss(const std::vector<std::string>& args) {
    std::remove(dir.file("com1.bin").c_str());
    return zodi_test::run_zodiemb(dir, args);
  }
};

// The sheets an embosser set to lines_per_page lines makes of a stream of
// text lines: a sheet ends at a form feed, or once it is full, where a form
// feed straight after it ejects nothing more. Each sheet is its lines
// without CR and LF, blank lines at its foot dropped (they emboss nothing).
std::vector<std::vector<std::string>> sheets(const std::string& body, size_t lines_per_page) {
  std::vector<std::vector<std::string>> out(1);
  std::string current;
  bool just_full = false;
  auto finish_sheet = [&]() {
    while (!out.back().empty() && out.back().back().empty()) out.back().pop_back();
    out.emplace_back();
  };
  for (char c : body) {
    if (c == '\f') {
      if (!current.empty()) out.back().push_back(current);
      current.clear();
      if (!just_full) finish_sheet();
      just_full = false;
      continue;
    }
    just_full = false;
    if (c == '\r') continue;
    if (c != '\n') {
      current += c;
      continue;
    }
    out.back().push_back(current);
    current.clear();
    if (out.back().size() == lines_per_page) {
      finish_sheet();
      just_full = true;
    }
  }
  if (!current.empty()) out.back().push_back(current);
  if (out.back().empty()) out.pop_back();
  return out;
}

// The stream between a run's opening codes and its closing code.
std::string body_of(const std::string& stream, const std::string& opening) {
  if (stream.size() < opening.size() + RESET.size() || stream.compare(0, opening.size(), opening) != 0 ||
      stream.compare(stream.size() - RESET.size(), RESET.size(), RESET) != 0) {
    ADD_FAILURE() << "not a whole run: " << stream.substr(0, 40);
    return "";
  }
  return stream.substr(opening.size(), stream.size() - opening.size() - RESET.size());
}

TEST(ZodiembBrf, ABrfComesOutOnTheSheetsOfTheSameBookAsBse) {
  // Pages full by their count, explicit page breaks, empty lines, an empty
  // page, and a last page that ends inside.
  std::string book = document(lines(18, 1) + lines(5, 2) + line(7, 3) + "\f " + "\r\n\r\n" + lines(2, 4) + "\f \f " +
                              lines(18, 5) + lines(18, 6) + lines(3, 7));
  Folder f;
  ASSERT_TRUE(write_file(f.dir.file("book.zdi"), book));
  f.convert("book.zdi", "book.brf");
  f.convert("book.zdi", "book.bse");
  std::string brf = read_file(f.dir.file("book.brf"));

  Emboss from_brf = f.emboss({"book.brf", "1", "99", "1"});
  Emboss from_bse = f.emboss({"book.bse", "1", "99", "1"});
  ASSERT_EQ(from_brf.status, 0) << from_brf.output;
  ASSERT_EQ(from_bse.status, 0) << from_bse.output;
  // 18, 6, 5, 1 (empty), 18, 18 and 3 lines: 7 pages in both.
  EXPECT_NE(from_brf.output.find("書式 3218、全 7 ページ"), std::string::npos) << from_brf.output;
  EXPECT_NE(from_bse.output.find("書式 3218、全 7 ページ"), std::string::npos) << from_bse.output;

  std::string brf_body = body_of(from_brf.stream, RESET + FORM_18);
  std::string bse_body = body_of(from_bse.stream, RESET + FORM_18);
  // The BRF goes out as it stands; its last page ends inside and is closed.
  EXPECT_EQ(brf_body, brf + PAGE_END);
  auto brf_sheets = sheets(brf_body, 18);
  EXPECT_EQ(brf_sheets.size(), 7u);
  EXPECT_EQ(brf_sheets, sheets(bse_body, 18));

  // Pages 2 to 5: the same sheets, cut from the BRF at its page ends.
  Emboss range = f.emboss({"book.brf", "2", "5", "1"});
  ASSERT_EQ(range.status, 0) << range.output;
  std::string range_body = body_of(range.stream, RESET + FORM_18);
  EXPECT_EQ(sheets(range_body, 18), std::vector<std::vector<std::string>>(brf_sheets.begin() + 1, brf_sheets.begin() + 5));
  EXPECT_NE(brf.find(range_body), std::string::npos);
  EXPECT_EQ(range_body.back(), '\f');
}

TEST(ZodiembBrf, ALibraryBrfKeepsItsPagesAndBytes) {
  // 40 cells and 25 lines, lower case, LF line ends, a form feed after
  // every page, the last without one.
  std::string page1, page2, page3;
  for (int i = 0; i < 25; i++) page1 += "the quick brown fox jumps over the lazy.\n";
  for (int i = 0; i < 10; i++) page2 += "#abc ,def\n";
  page1 += "\f";
  page2 += "\f";
  page3 = "last page\n";
  Folder f;
  ASSERT_TRUE(write_file(f.dir.file("lib.BRF"), page1 + page2 + page3));
  Emboss all = f.emboss({"lib.BRF", "1", "3", "1"});
  ASSERT_EQ(all.status, 0) << all.output;
  EXPECT_NE(all.output.find("書式 4025、全 3 ページ"), std::string::npos) << all.output;
  // No form code for 25 lines: the embosser keeps its own.
  EXPECT_EQ(all.stream, RESET + page1 + page2 + page3 + PAGE_END + RESET);
  Emboss second = f.emboss({"lib.BRF", "2", "2", "2"});
  EXPECT_EQ(second.stream, RESET + page2 + page2 + RESET);
  // A page end before the first page and after the last, as for ".bse".
  Emboss marked = f.emboss({"lib.BRF", "2X", "2X", "1"});
  EXPECT_EQ(marked.stream, RESET + PAGE_END + page2 + PAGE_END + RESET);
}

TEST(ZodiembBrf, AFileOfNoBrfIsRefusedBeforeAnythingIsSent) {
  const struct {
    const char* what;
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"a tab", "AB C\r\nDE\tF\r\n", "doc.brf は BRF ではありません：2 行 3 桁目のバイト 09 は"},
      {"UTF-8 text", "\xe2\xa0\x81", "doc.brf は BRF ではありません：1 行 1 桁目のバイト E2 は"},
      {"an empty file", "", "doc.brf には打ち出す行がありません"},
      {"only the end mark", "\x1a", "doc.brf には打ち出す行がありません"},
  };
  Folder f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(f.dir.file("doc.brf"), c.bytes));
    Emboss e = f.emboss({"doc.brf", "1", "1", "1"});
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.output.find(c.shown), std::string::npos) << e.output;
    EXPECT_EQ(e.stream, "");  // the port was never opened
  }
}

}  // namespace
