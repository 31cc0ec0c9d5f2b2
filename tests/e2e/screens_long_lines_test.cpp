// Lines longer than the 510 cells typing may make, as other programs write
// them, and documents whose header says 00 lines per page: shown, moved
// over, edited and saved with every other byte kept; typing still stops at
// 510 cells.
#include <string>
#include <vector>

#include "tests/e2e/screens_fixture.h"

namespace screens_test {
namespace {

// The string holds n * strlen(cell) bytes and no line break, so cells(512) is one line of 1024
// bytes.
std::string cells(int n, const char* cell = "A ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += cell;
  return s;
}

TEST(ScreensLongLines, EditedAndSavedWithEveryOtherByteKept) {
  struct Case {
    const char* name;
    std::string body;
    std::string config;
    std::string keys;
    std::string saved;
  };
  std::vector<Case> cases;
  // Each length is already past the 510 cells, 512 by just two, so a key that would add a cell
  // must leave the line alone while deleting or overwriting still works.
  for (int n : {512, 600, 1000, 100000}) {
    std::string line = cells(n);
    cases.push_back({"a cell deleted from the start", line + "\r\nB ", "", kDel, line.substr(2) + "\r\nB "});
    // Tab opens cell entry, End goes behind the last cell and Left steps back onto it, so Del
    // takes the line's last two bytes.
    cases.push_back({"a cell deleted at the end, in cell entry", line + "\r\nB ", "",
                     std::string("\t") + kEnd + kLeft + kDel + "\t", line.substr(0, line.size() - 2) + "\r\nB "});
    cases.push_back({"a cell over the last, at the end", "B \r\n" + line, "", ".", "B \r\n" + line});
    // Without -i=1 a typed cell replaces the one under the cursor. The line does not grow, so the
    // limit does not stop it.
    cases.push_back({"the last cell written over", "B \r\n" + line, "", std::string(kDown) + kEnd + kLeft + "fd.\t",
                     "B \r\n" + line.substr(0, line.size() - 2) + "B "});
    cases.push_back({"typing is refused beyond 510 cells", line, "-i=1\n", "fd.\t", line});
    // The next line is empty, so the join removes just the two bytes of the line break. In the
    // case below it would bring in "B ", one cell more, and nothing may change.
    cases.push_back({"a join that adds nothing", line + "\r\n\r\nB ", "", std::string(kEnd) + kDel,
                     line + "\r\nB "});
    cases.push_back({"a join that would add cells is refused", line + "\r\nB ", "", std::string(kEnd) + kDel,
                     line + "\r\nB "});
    cases.push_back({"down and up over it", "B \r\n" + line + "\r\nC ", "-i=1\n",
                     std::string(kDown) + kDown + kUp + kUp + "fd.\t", "B B \r\n" + line + "\r\nC "});
  }
  for (const Case& c : cases) {
    EditorRun ed;
    ed.start(c.body, c.config);
    ed.keys(c.keys);
    std::string saved = ed.save_and_quit();
    EXPECT_EQ(saved.size(), c.saved.size()) << c.name << " (" << c.body.size() << " bytes)";
    // Comparing inside EXPECT_TRUE keeps a failure message to the case name and size; EXPECT_EQ
    // would print bodies of some 200,000 bytes.
    EXPECT_TRUE(saved == c.saved) << c.name << " (" << c.body.size() << " bytes)";
    EXPECT_EQ(saved.find('\0'), std::string::npos) << c.name;
    EXPECT_EQ(saved.find('\xff'), std::string::npos) << c.name;
  }
}

// Lines per page 00: pages end only at page breaks, for every move, every
// count and the page count alike.
TEST(ScreensLongLines, ZeroLinesPerPageIsOnePageUntilAPageBreak) {
  const std::string four = "A \r\nB \r\nC \r\nD \f E ";
  struct Case {
    const char* name;
    std::string keys;
    int page, line, col;
  } cases[] = {
      {"Down on the main screen", std::string(kDown) + kDown, 1, 3, 1},
      {"Down in cell entry", std::string("\t") + kDown + kDown + "\t", 1, 3, 1},
      {"Down past the page break", std::string(kDown) + kDown + kDown + kDown, 2, 1, 1},
      {"PgDn to the page after the break", kPgDn, 2, 1, 1},
      {"Ctrl+PgDn", kCtrlPgDn, 2, 1, 2},
      {"a line break typed", std::string(kDown) + kEnd + "\r\t", 1, 3, 1},
  };
  for (const auto& c : cases) {
    EditorRun ed;
    ed.start(four, "", {}, 32, 0);
    ed.keys(c.keys);
    EXPECT_TRUE(ed.at(c.page, c.line, c.col)) << c.name << ed.screen();
    ed.quit();
  }
  EditorRun ed;
  ed.start(four, "", {}, 32, 0);
  ed.keys(kDown);
  ASSERT_TRUE(ed.at(1, 2, 1)) << ed.screen();
  ed.keys(F(8));
  ed.run.pump(200);
  ed.keys(kEsc);
  EXPECT_EQ(ed.run.wait_exit(10000), 0);
  // save_and_quit() drops the 64 header bytes, so the file is read directly here. The digits end
  // with the 32 cells and 00 lines given to start(), after a page count of 2.
  EXPECT_EQ(zodi_test::read_file(ed.document).substr(54, 8), "00023200");
}

}  // namespace
}  // namespace screens_test
