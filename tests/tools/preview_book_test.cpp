// The preview drawing BRF and PEF files as books: a BRF gives the sheets of
// zodiemb's run of it, dot for dot and picture for picture; a PEF's
// eight-dot cells come out where zodiemb embosses the same book as a
// document; a page of more lines than the usual sheet is drawn whole; a
// file that is no BRF or PEF is refused with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/convert/kit_run.h"
#include "tests/embosser/zodiemb_capture.h"
#include "tests/exchange/sample_books.h"
#include "tests/support/temp_dir.h"
#include "tools/embpreview/preview_book.h"
#include "tools/embpreview/sheet_image.h"

namespace {

using exchange_test::document;
using exchange_test::lines;
using zodi_test::read_file;
using zodi_test::write_file;

std::vector<std::pair<int, int>> sorted_dots(const PreviewSheet& s) {
  std::vector<std::pair<int, int>> out;
  for (const PreviewDot& d : s.dots) out.emplace_back(d.a, d.b);
  std::sort(out.begin(), out.end());
  return out;
}

// A book of one page per entry, each page its lines of cells.
Book book_of(const std::vector<std::vector<std::vector<uint8_t>>>& pages, int lines_per_page) {
  Book b;
  book_reset(&b);
  b.lines_per_page = lines_per_page;
  for (size_t p = 0; p < pages.size(); p++) {
    for (size_t l = 0; l < pages[p].size(); l++) {
      uint32_t first = static_cast<uint32_t>(b.cells.size());
      b.cells.insert(b.cells.end(), pages[p][l].begin(), pages[p][l].end());
      bool last_of_page = l + 1 == pages[p].size();
      b.lines.push_back(BookLine{first, static_cast<uint32_t>(pages[p][l].size()),
                                 last_of_page ? BOOK_END_PAGE : BOOK_END_LINE});
    }
  }
  b.lines.push_back(BookLine{static_cast<uint32_t>(b.cells.size()), 0, BOOK_END_NONE});
  return b;
}

PreviewStream laid_out(const Book& book) {
  PreviewStream s;
  preview_reset(&s);
  preview_book(&book, &s);
  preview_finish(&s);
  return s;
}

TEST(PreviewBook, DotsSevenAndEightGoAboveTheCell) {
  // Cell 0 all eight dots, cell 1 dot 7 only, cell 2 dot 8 only, on the
  // second line of the page.
  PreviewStream s = laid_out(book_of({{{}, {0xff, BOOK_DOT7, BOOK_DOT8}}}, 18));
  ASSERT_EQ(s.sheets.size(), 1u);
  EXPECT_TRUE(s.sheets[0].ejected);
  EXPECT_EQ(sorted_dots(s.sheets[0]), (std::vector<std::pair<int, int>>{
                                          {0, 40}, {0, 47}, {0, 53}, {0, 59},  // dot 8, dots 1 2 3
                                          {6, 40}, {6, 47}, {6, 53}, {6, 59},  // dot 7, dots 4 5 6
                                          {21, 40},                            // dot 7 of cell 1
                                          {30, 40},                            // dot 8 of cell 2
                                      }));
  EXPECT_EQ(s.runs_closed, 1);
  EXPECT_EQ(s.stray_bytes, 0);
}

TEST(PreviewBook, PagesAreSheetsAtThePitchOfTheirLength) {
  // 24 lines a page: zodiemb's pitch code, 30 units a line; a page full by
  // its count is a sheet as much as one ended by a break.
  std::vector<std::vector<uint8_t>> full(24, std::vector<uint8_t>{1});
  Book book = book_of({full, {{1}}}, 24);
  book_settle_pages(&book);
  PreviewStream s = laid_out(book);
  ASSERT_EQ(s.sheets.size(), 2u);
  EXPECT_EQ(s.sheets[0].dots.size(), 24u);
  EXPECT_EQ(s.sheets[0].dots.back().b, 23 * 30 + 7);
  EXPECT_EQ(sorted_dots(s.sheets[1]), (std::vector<std::pair<int, int>>{{0, 7}}));
}

TEST(PreviewBook, APageLongerThanTheSheetIsDrawnWhole) {
  // 25 lines at 40 units reach below the usual sheet: the picture grows.
  std::vector<std::vector<uint8_t>> page(25, std::vector<uint8_t>{1});
  PreviewStream s = laid_out(book_of({page}, 25));
  ASSERT_EQ(s.sheets.size(), 1u);
  SheetImage image;
  draw_sheet(&s.sheets[0], false, false, 1, &image);
  int x, y;
  sheet_pixel_of(&image, false, 0, 24 * 40 + 7, &x, &y);
  ASSERT_LT(y, image.height);
  EXPECT_LT(image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)], 128);
}

class PreviewFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(zodi_test::zodiemb_kit_files(dir)); }

  kit_test::RunResult preview(const std::vector<std::string>& args) {
    return kit_test::run_in(dir.path(), std::string(ZODI_TOOLS_DIR) + "/zodiemb-preview", args);
  }
  void convert(const std::string& from, const std::string& to) {
    kit_test::RunResult r = kit_test::run_in(dir.path(), kit_test::kit_program("zodiconv"), {from, to});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The preview's sheets of input as PREFIX-NN.png, and its lines with the
  // prefix taken out.
  std::string sheets(const std::string& input, const std::string& prefix) {
    kit_test::RunResult r = preview({input, prefix});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out = r.out;
    for (size_t at; (at = out.find(prefix)) != std::string::npos;) out.erase(at, prefix.size());
    return out;
  }
  void expect_same_pictures(const std::string& a, const std::string& b, int count) {
    for (int n = 1; n <= count; n++) {
      char name[16];
      std::snprintf(name, sizeof name, "-%02d.png", n);
      std::string pa = read_file(dir.file(a + name)), pb = read_file(dir.file(b + name));
      EXPECT_FALSE(pa.empty()) << a << name;
      EXPECT_TRUE(pa == pb) << a << name << " and " << b << name << " differ";
    }
  }

  zodi_test::TempDir dir;
};

TEST_F(PreviewFiles, ABrfIsDrawnAsZodiembEmbossesIt) {
  // A line of 40 cells (wrapped after 32), empty lines, a full page, a
  // page break and a last page the file ends inside.
  std::string book = document(exchange_test::line(40, 1) + "\r\n\r\n" + lines(16, 2) + lines(3, 3) + "\f " +
                              lines(2, 4));
  ASSERT_TRUE(write_file(dir.file("book.zdi"), book));
  convert("book.zdi", "book.brf");
  std::remove(dir.file("com1.bin").c_str());
  zodi_test::ZodiembRun run = zodi_test::run_zodiemb(dir, {"book.brf", "1", "9", "1"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::string from_run = sheets("com1.bin", "run");
  std::string from_file = sheets("book.brf", "book");
  EXPECT_EQ(from_file, from_run);
  EXPECT_NE(from_file.find("-03.png:"), std::string::npos) << from_file;
  expect_same_pictures("book", "run", 3);
}

TEST_F(PreviewFiles, APefIsDrawnWithTheDotsZodiembEmbossesForTheDocument) {
  // Eight-dot groups on every line, lines of at most 32 cells.
  std::string book = document(lines(20, 5, "\r\n", true) + "\f " + lines(4, 6, "\r\n", true));
  ASSERT_TRUE(write_file(dir.file("book.zdi"), book));
  convert("book.zdi", "book.pef");
  std::remove(dir.file("com1.bin").c_str());
  zodi_test::ZodiembRun run = zodi_test::run_zodiemb(dir, {"book.zdi", "1", "9", "1"});
  ASSERT_EQ(run.status, 0) << run.output;
  std::string from_run = sheets("com1.bin", "run");
  std::string from_file = sheets("book.pef", "book");
  EXPECT_EQ(from_file, from_run);
  EXPECT_NE(from_file.find("-03.png:"), std::string::npos) << from_file;
  expect_same_pictures("book", "run", 3);
}

TEST_F(PreviewFiles, AFileOfNoBrfOrPefIsRefusedWithItsPlace) {
  ASSERT_TRUE(write_file(dir.file("bad.brf"), "AB C\r\nDE\tF\r\n"));
  ASSERT_TRUE(write_file(dir.file("bad.pef"), "<?xml version=\"1.0\"?>\n<pef>\n<body>\n</pef>\n"));
  const struct {
    const char* input;
    const char* said;
  } cases[] = {
      {"bad.brf", "zodiemb-preview: bad.brf: line 2, column 3: byte 0x09 is not a braille ASCII character"},
      {"bad.pef", "zodiemb-preview: bad.pef: "},
      {"gone.pef", "zodiemb-preview: cannot open gone.pef: "},
  };
  for (const auto& c : cases) {
    kit_test::RunResult r = preview({c.input, "sheet"});
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(zodi_test::file_exists(dir.file("sheet-01.png"))) << c.input;
  }
}

}  // namespace
