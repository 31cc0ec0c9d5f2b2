// The build-time check of the message catalogue: a format message with a
// conversion its callers do not pass, a missing message or help section, or
// text that Shift-JIS cannot hold stops the build; a good catalogue is
// written as Shift-JIS with CR LF and the escape character in place. And the
// messages' names: a list that names a message the catalogue lacks, or a
// number or name twice, stops the build; a good one becomes the header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using zodi_test::read_file;
using zodi_test::write_file;

std::string help_sections() {
  std::string s;
  for (int i = 0; i <= 8; ++i) s += "#" + std::to_string(i) + "\nhelp " + std::to_string(i) + "\n";
  return s;
}

// Messages 0 to 3 with the given texts for 1 and 2.
std::string catalogue(const std::string& one, const std::string& two) {
  return help_sections() + "#99\nzero\n;comment\n" + one + "\n" + two + "\nthree\n";
}

int run(const zodi_test::TempDir& dir, const std::string& source) {
  write_file(dir.file("in.msg"), source);
  write_file(dir.file("formats"), "# test\n1 d\n2 s ld\n");
  std::string cmd = std::string(ZODI_TOOLS_DIR) + "/zodi-msgtool " + dir.file("in.msg") + " " +
                    dir.file("formats") + " " + dir.file("out.msg") + " 3 2>/dev/null";
  return std::system(cmd.c_str());
}

TEST(MessageCheck, GoodCatalogueIsConverted) {
  zodi_test::TempDir dir;
  ASSERT_EQ(run(dir, catalogue("n=%d\\e[K", "%s has %ld bytes, 100%%")), 0);
  std::string out = read_file(dir.file("out.msg"));
  EXPECT_NE(out.find("n=%d\x1b[K\r\n"), std::string::npos);
  EXPECT_NE(out.find("#99\r\nzero\r\n"), std::string::npos);
}

TEST(MessageCheck, WrongCatalogueIsRefused) {
  struct Case {
    const char* name;
    std::string source;
  } cases[] = {
      {"wrong conversion", catalogue("n=%s", "%s %ld")},
      {"conversion missing", catalogue("n=", "%s %ld")},
      {"conversions swapped", catalogue("%d", "%ld %s")},
      {"extra conversion", catalogue("%d %d", "%s %ld")},
      {"percent in a plain message", help_sections() + "#99\n50%\n%d\n%s %ld\nthree\n"},
      {"too few messages", help_sections() + "#99\nzero\n%d\n%s %ld\n"},
      {"no message section", help_sections()},
      {"help section missing", "#2\nhelp\n#99\nzero\n%d\n%s %ld\nthree\n"},
      {"not Shift-JIS", catalogue("%d \xf0\x9f\x98\x80", "%s %ld")},
  };
  for (const Case& c : cases) {
    zodi_test::TempDir dir;
    EXPECT_NE(run(dir, c.source), 0) << c.name;
    EXPECT_FALSE(zodi_test::file_exists(dir.file("out.msg"))) << c.name;
  }
}

// Runs the names step on catalogue() with the given list.
int run_names(const zodi_test::TempDir& dir, const std::string& names) {
  write_file(dir.file("in.msg"), catalogue("%d", "%s %ld"));
  write_file(dir.file("names"), names);
  std::string cmd = std::string(ZODI_TOOLS_DIR) + "/zodi-msgtool --names " + dir.file("in.msg") + " " +
                    dir.file("names") + " " + dir.file("names.h") + " 2>/dev/null";
  return std::system(cmd.c_str());
}

TEST(MessageNames, GoodListBecomesTheHeader) {
  zodi_test::TempDir dir;
  ASSERT_EQ(run_names(dir, "# names\n3 MSG_THREE\n0 MSG_ZERO\n\n1 MSG_ONE\n"), 0);
  std::string h = read_file(dir.file("names.h"));
  EXPECT_NE(h.find("  MSG_ZERO = 0,\n  MSG_ONE = 1,\n  MSG_THREE = 3,\n"), std::string::npos) << h;
}

TEST(MessageNames, WrongListIsRefused) {
  struct Case {
    const char* what;
    const char* names;
  } cases[] = {
      {"beyond the catalogue", "4 MSG_FOUR\n"},
      {"number twice", "1 MSG_ONE\n1 MSG_UNO\n"},
      {"name twice", "1 MSG_ONE\n2 MSG_ONE\n"},
      {"no MSG_ prefix", "1 ONE\n"},
      {"not an identifier", "1 MSG_one\n"},
      {"no name", "1\n"},
      {"more than a name", "1 MSG_ONE MSG_UNO\n"},
  };
  for (const Case& c : cases) {
    zodi_test::TempDir dir;
    EXPECT_NE(run_names(dir, c.names), 0) << c.what;
    EXPECT_FALSE(zodi_test::file_exists(dir.file("names.h"))) << c.what;
  }
}

}  // namespace
