// The page accounting, copying and naming of the page-range commands.
#include "editor/files/split_join.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/byte_files.h"

namespace {

using zodi_test::bytes_of;
using zodi_test::file_with;

TEST(TypedNumber, ReadsLikeTheDosLineReader) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"12", 12},        {"  +3", 3},   {"\t-4", -4},          {"abc", 0},
      {"", 0},           {"7x", 7},     {"0", 0},              {"- 5", 0},
      {"99999999999", 32767},           {"-99999999999", -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(typed_number(c.text), c.value) << c.text;
}

TEST(PageCounter, EndsPagesAtTheLastLineBreakAndAtPageBreaks) {
  PageCounter counter;
  page_counter_start(&counter, 2);
  const std::string body = "A\r\nB\r\nC\f";
  std::string ends;
  for (char c : body) ends.push_back(page_count_byte(&counter, c) ? '1' : '0');
  EXPECT_EQ(ends, "00000101");
  EXPECT_EQ(counter.page, 2);
  EXPECT_EQ(counter.line, 0);
}

struct CopyCase {
  const char* name;
  std::string body;
  int32_t lines_per_page;
  int32_t first;
  int32_t last;
  std::string copied;
  int32_t pages;
  int ends_with_break;
};

TEST(CopyPages, CopiesWholePagesOfTheRange) {
  const std::string four_pages = "A1\r\nA2\f B1\r\nB2\f C1\r\n\f D1\r\n";
  std::string twenty_lines;
  for (int i = 0; i < 20; ++i) twenty_lines += "L \r\n";
  const CopyCase cases[] = {
      {"pages 2 to 3 of pages ending with page breaks", four_pages, 18, 1, 2,
       "B1\r\nB2\f C1\r\n\f ", 2, 1},
      {"18 lines per page without page breaks", twenty_lines, 18, 0, 0,
       twenty_lines.substr(0, 18 * 4), 1, 1},
      {"a third page without its page break still counts", "A\f B\f C\r\nD", 18, 0, 2,
       "A\f B\f C\r\nD", 3, 0},
      {"a last page of cells without any break counts", "A\f B", 18, 0, -1, "A\f B", 2, 0},
      {"a page break's second byte becomes a space", "A\fxB\r\n", 18, 0, -1, "A\f B\r\n", 2, 1},
      {"a range beyond the end copies nothing", "A\r\n", 18, 4, 5, "", 1, 1},
      {"0x1A ends the body", "A\r\n\x1a" "B\r\n", 18, 0, -1, "A\r\n", 1, 1},
      {"0 lines per page: pages end only at page breaks", "A\r\nB\r\n\f C", 0, 0, 0,
       "A\r\nB\r\n\f ", 1, 1},
      {"a page ending on its last line break is not counted twice", "A\r\nB\r\n", 2, 0, -1,
       "A\r\nB\r\n", 1, 1},
  };
  for (const CopyCase& c : cases) {
    FILE* in = file_with(c.body);
    FILE* out = std::tmpfile();
    PageCopy result;
    EXPECT_EQ(copy_pages(in, out, c.lines_per_page, c.first, c.last, 0, &result), PAGES_DONE)
        << c.name;
    EXPECT_EQ(bytes_of(out), c.copied) << c.name;
    EXPECT_EQ(result.bytes, static_cast<int32_t>(c.copied.size())) << c.name;
    EXPECT_EQ(result.pages, c.pages) << c.name;
    EXPECT_EQ(result.ends_with_break, c.ends_with_break) << c.name;
    std::fclose(in);
    std::fclose(out);
  }
}

TEST(CopyPages, RefusesBytesADocumentMayNotHoldWhenChecking) {
  FILE* in = file_with("AB\r\nab\r\n");
  FILE* out = std::tmpfile();
  PageCopy result;
  EXPECT_EQ(copy_pages(in, out, 18, 0, -1, 1, &result), PAGES_BAD_BYTE);
  EXPECT_EQ(result.bad_byte, 'a');
  std::fclose(in);
  std::fclose(out);
}

TEST(CopyPages, HoldsThePageCountToFourDigits) {
  std::string body;
  for (int i = 0; i < 10005; ++i) body += "\f ";
  FILE* in = file_with(body);
  FILE* out = std::tmpfile();
  PageCopy result;
  ASSERT_EQ(copy_pages(in, out, 18, 0, -1, 0, &result), PAGES_DONE);
  EXPECT_EQ(result.pages, PAGE_COUNT_MAX);
  std::fclose(in);
  std::fclose(out);
}

TEST(FindPageStart, StopsAtTheFirstByteOfThePage) {
  struct Case {
    const char* body;
    int32_t lines_per_page;
    int32_t page;
    int result;
    long offset;
  } cases[] = {
      {"A\fxB\r\n", 18, 1, 0, 3},      // after both bytes of the page break
      {"A\r\nB\r\nC", 2, 1, 0, 6},     // after the page's last line break
      {"A\r\nB\r\nC", 2, 0, 0, 0},     // page 1 is where the body starts
      {"A\r\nB\r\nC", 2, 3, 1, 7},     // beyond the end: at the end
      {"A\f ", 18, 1, 0, 3},           // a page that begins at the very end
  };
  for (const auto& c : cases) {
    FILE* in = file_with(c.body);
    EXPECT_EQ(find_page_start(in, c.lines_per_page, c.page), c.result) << c.body;
    EXPECT_EQ(std::ftell(in), c.offset) << c.body;
    std::fclose(in);
  }
}

class NumberNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("files_number_name_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void touch(const std::string& name) const {
    FILE* f = std::fopen(path(name).c_str(), "wb");
    std::fclose(f);
  }
  std::filesystem::path dir_;
};

TEST_F(NumberNameTest, TakesTheFirstFreeNumber) {
  struct Case {
    const char* typed;
    std::vector<std::string> existing;
    const char* completed;
  } cases[] = {
      {"VOL?", {}, "VOL001.zdi"},
      {"VOL?", {"VOL001.zdi"}, "VOL002.zdi"},
      {"VOL?", {"VOL001.zdi", "VOL003.zdi"}, "VOL002.zdi"},
      {"VOL?.old", {}, "VOL001.zdi"},  // everything from the "?" on is replaced
      {"A?B?", {}, "A001.zdi"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (const std::string& e : c.existing) touch(e);
    char name[NAME_CAP];
    std::snprintf(name, sizeof name, "%s", path(c.typed).c_str());
    ASSERT_EQ(number_name(name, NAME_CAP), 0) << c.typed;
    EXPECT_EQ(std::string(name), path(c.completed)) << c.typed;
  }
}

TEST_F(NumberNameTest, TakesFourDigitsAfter999) {
  for (int n = 1; n <= 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "V%03d.zdi", n);
    touch(name);
  }
  char name[NAME_CAP];
  std::snprintf(name, sizeof name, "%s", path("V?").c_str());
  ASSERT_EQ(number_name(name, NAME_CAP), 0);
  EXPECT_EQ(std::string(name), path("V1000.zdi"));
}

TEST_F(NumberNameTest, LeavesANameThatWouldNotFitUnchanged) {
  char name[8] = "ABCDE?";
  EXPECT_EQ(number_name(name, sizeof name), -1);
  EXPECT_STREQ(name, "ABCDE?");
  char plain[16] = "PLAIN.zdi";
  EXPECT_EQ(number_name(plain, sizeof plain), 0);
  EXPECT_STREQ(plain, "PLAIN.zdi");
}

TEST_F(NumberNameTest, FileMissingOnlyForFilesThatCannotBeOpened) {
  touch("here.zdi");
  EXPECT_EQ(file_missing(path("here.zdi").c_str()), 0);
  EXPECT_EQ(file_missing(path("gone.zdi").c_str()), 1);
  EXPECT_EQ(file_missing(path("no/such/folder.zdi").c_str()), 1);
}

}  // namespace
