// The numbered output names of the page-range commands.
#include "editor/files/split_join.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/byte_files.h"

namespace {

using zodi_test::bytes_of;
using zodi_test::file_with;

// Every test works in a folder of its own, named after the test, because number_name picks its
// number by the files that exist.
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

// The lowest unused number wins, not the one after the highest: with 001 and 003 present the name
// gets 002. The first "?" counts, so "A?B?" loses its "B?" too.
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
    // The folder is emptied before each row, or files of an earlier row would push the expected
    // number up.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (const std::string& e : c.existing) touch(e);
    char name[NAME_CAP];
    std::snprintf(name, sizeof name, "%s", path(c.typed).c_str());
    ASSERT_EQ(number_name(name, NAME_CAP), 0) << c.typed;
    EXPECT_EQ(std::string(name), path(c.completed)) << c.typed;
  }
}

// Three digits are the least width, not a limit: with 1 to 999 taken, the name grows to 1000.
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

// "ABCDE001.zdi" needs 13 bytes with its end mark and the buffer has 8, so the call gives -1
// without writing a part of the name. A name without "?" needs no number and counts as success.
TEST_F(NumberNameTest, LeavesANameThatWouldNotFitUnchanged) {
  char name[8] = "ABCDE?";
  EXPECT_EQ(number_name(name, sizeof name), -1);
  EXPECT_STREQ(name, "ABCDE?");
  char plain[16] = "PLAIN.zdi";
  EXPECT_EQ(number_name(plain, sizeof plain), 0);
  EXPECT_STREQ(plain, "PLAIN.zdi");
}

// A missing folder on the way counts as a missing file, not as a separate error.
TEST_F(NumberNameTest, FileMissingOnlyForFilesThatCannotBeOpened) {
  touch("here.zdi");
  EXPECT_EQ(file_missing(path("here.zdi").c_str()), 0);
  EXPECT_EQ(file_missing(path("gone.zdi").c_str()), 1);
  EXPECT_EQ(file_missing(path("no/such/folder.zdi").c_str()), 1);
}

}  // namespace
