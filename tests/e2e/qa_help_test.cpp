// Every screen's help and the file menu's command list as a user on an
// 80-column terminal sees them: each line of the catalogue's text stands
// whole on one row, none wraps onto the next.
#include <gtest/gtest.h>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_help;
using zodi_test::kit_message_rows;
using zodi_test::make_document;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// Catalogue lines may end in spaces that a screen row does not show, so they are cut before
// comparing. A line of spaces only becomes empty.
std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The whole row must be equal, leading spaces included. A line that wraps is spread over two rows
// and matches neither, and one that shares its row with other text fails as well.
bool some_row_is(const zodi_test::ScreenModel& screen, const std::string& line) {
  for (int r = 1; r <= zodi_test::ScreenModel::kRows; ++r) {
    if (screen.row(r) == line) return true;
  }
  return false;
}

TEST(QaHelp, EveryHelpLineFitsOneRow) {
  struct Case {
    const char* screen;
    std::string keys;  // from the edit screen to the help
    int section;
  } cases[] = {
      {"edit screen", keys::F(1), 2},
      {"cell entry", keys::F(3) + keys::F(1), 3},
      {"search pattern", keys::F(4) + keys::F(1), 4},
      {"settings", keys::F(5) + "H", 5},
      {"file menu", keys::F(6) + "H", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    std::vector<std::string> help = kit_help(c.section);
    ASSERT_FALSE(help.empty());
    EditorSession s;
    write_file(s.folder().file("book.zdi"), make_document("A B \r\n"));
    ASSERT_TRUE(s.start({"book.zdi"}));
    ASSERT_TRUE(s.wait_for("\xef\xbc\xbb"));  // the title's "［"
    s.type(c.keys);
    // The first line has to hold some text: for a blank one find_first_not_of gives npos, and
    // substr would throw.
    std::string first = trim_right(help.front());
    ASSERT_TRUE(s.wait_for(first.substr(first.find_first_not_of(' '))));
    // The wait above ends as soon as the first line is there; this gives the rest of the help time
    // to be drawn.
    s.run().pump(200);
    for (const std::string& line : help) {
      // A blank line would match any empty row and prove nothing.
      if (trim_right(line).empty()) continue;
      EXPECT_TRUE(some_row_is(s.screen(), trim_right(line)))
          << "help line not whole on one row: \"" << line << "\"\n" << s.screen().text();
    }
    s.type(keys::F(2));
    s.run().pump(200);
    s.type(keys::kCtrlQ);
    EXPECT_EQ(s.finish(), 0) << s.screen().text();
  }
}

TEST(QaHelp, FileMenuCommandListFitsItsRows) {
  std::vector<std::string> list = kit_message_rows(112);
  ASSERT_FALSE(list.empty());
  EditorSession s;
  write_file(s.folder().file("book.zdi"), make_document("A B \r\n"));
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for("\xef\xbc\xbb"));  // the title's "［"
  s.type(keys::F(6));
  s.type(" ");
  // The first eight bytes only show that the list has begun to appear; whether each row is whole
  // is checked below.
  ASSERT_TRUE(s.wait_for(list.front().substr(0, 8)));
  s.run().pump(200);
  for (const std::string& row : list) {
    // These rows are compared as the catalogue gives them, without cutting trailing spaces.
    EXPECT_TRUE(some_row_is(s.screen(), row)) << "not whole on one row: \"" << row << "\"\n"
                                               << s.screen().text();
  }
  s.type("x");
  s.type(keys::kTab);
  s.run().pump(200);
  s.type(keys::kCtrlQ);
  EXPECT_EQ(s.finish(), 0) << s.screen().text();
}

}  // namespace
