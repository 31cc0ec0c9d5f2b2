// The file menu end to end: the real editor on small documents, each
// command typed as a user types it, the document's bytes compared after
// saving.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/files_session.h"

namespace {

using files_e2e::cells;
using files_e2e::document;
using files_e2e::Session;
namespace keys = zodi_test::keys;

// Goes round the menu's ways in and out in one session: help by letter or function key, the list
// that a blank opens and q closes, and the two keys that lead back to the edit screen, 0 and Tab.
TEST(FilesMenu, HelpListAndLeaving) {
  Session s;
  s.put("doc.zdi", document("A \r\n"));
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  for (const std::string& help_key : {std::string("h"), keys::F(1)}) {
    s.keys(help_key);
    ASSERT_TRUE(s.expect(91));
    ASSERT_TRUE(s.expect(92));
    s.keys(" ");
    ASSERT_TRUE(s.expect(6));  // the menu starts again
    ASSERT_TRUE(s.expect(21));
  }
  s.keys(" ");
  ASSERT_TRUE(s.expect(112));
  ASSERT_TRUE(s.expect(160));
  s.keys("q");
  ASSERT_TRUE(s.expect(21));
  s.keys("?");  // no command: the prompt again
  ASSERT_TRUE(s.expect(21));
  s.keys("0");
  ASSERT_TRUE(s.expect(2));
  ASSERT_TRUE(s.menu());
  s.keys(keys::kTab);
  ASSERT_TRUE(s.expect(2));
  ASSERT_TRUE(s.quit());
}

// Four digits are read as two for cells and two for lines: "3218" gives 32 and 18. Five characters
// with a blank, or three digits, leave the format as it was. The documents start at 30 by 20, so a
// refused entry cannot be mistaken for an accepted 32 by 18.
TEST(FilesMenu, PageFormatTakesOnlyFourDigits) {
  struct Case {
    const char* typed;
    const char* cells;
    const char* lines;
  } cases[] = {{"3218", "32", "18"}, {"32 18", "30", "20"}, {"321", "30", "20"}};
  for (const auto& c : cases) {
    Session s;
    s.put("doc.zdi", document("A \r\n", 30, 20));
    ASSERT_TRUE(s.start()) << c.typed;
    ASSERT_TRUE(s.menu());
    s.keys("F");
    ASSERT_TRUE(s.expect(115, {"30", "20"})) << c.typed;
    s.line(c.typed);
    // Message 116 gives the format now in force, whether or not the entry was taken.
    ASSERT_TRUE(s.expect(116, {c.cells, c.lines})) << c.typed;
    ASSERT_TRUE(s.expect(21));
    s.keys(keys::kTab);
    ASSERT_TRUE(s.save_and_quit()) << c.typed;
    // The format is stored in the document, so the saved bytes show it too.
    EXPECT_EQ(s.doc(), document("A \r\n", std::atoi(c.cells), std::atoi(c.lines))) << c.typed;
  }
}

// The steps share one session, each starting on the page where the last one ended. A sign makes
// the number relative: from 3, "+2" gives 5, then "-1" gives 4. A bare number is a page of its
// own, and "0", a word, or 9 in a document of six pages all end on page 1.
TEST(FilesMenu, GoToPageAbsoluteAndRelative) {
  Session s;
  s.put("doc.zdi", document("A \f B \f C \f D \f E \f F \r\n", 32, 18, 6));
  ASSERT_TRUE(s.start());
  struct Step {
    const char* typed;
    const char* page;  // where the bookmark then finds the cursor
  } steps[] = {{"3", "3"}, {"+2", "5"}, {"-1", "4"}, {"0", "1"},
               {"+4", "5"}, {"text", "1"}, {"9", "1"}};
  for (const auto& step : steps) {
    ASSERT_TRUE(s.menu()) << step.typed;
    s.keys("M");
    ASSERT_TRUE(s.expect(128)) << step.typed;
    s.line(step.typed);
    ASSERT_TRUE(s.menu()) << step.typed;
    // Setting a bookmark is how the test sees the cursor: message 129 names its page first and its
    // line second.
    s.keys("[");
    EXPECT_TRUE(s.expect(129, {step.page, "1", "1"})) << step.typed;
  }
  ASSERT_TRUE(s.quit());
}

TEST(FilesMenu, BookmarksStoreTheCursorForTheEditScreen) {
  Session s;
  s.put("doc.zdi", document("A \r\nB \r\nC \r\n"));
  ASSERT_TRUE(s.start());
  // Set bookmark 0 on line 2 and bookmark 1 on line 3; the edit screen's
  // "[" and "]" then go back to them, where bookmarks 2 and 3 are set.
  struct Step {
    const char* edit_keys;
    const char* menu_key;
    int message;
    const char* line;
  } steps[] = {{keys::kDown, "[", 129, "2"}, {keys::kDown, "]", 130, "3"},
               {"[", "{", 133, "2"},          {"]", "}", 134, "3"}};
  for (const auto& step : steps) {
    s.keys(step.edit_keys);
    ASSERT_TRUE(s.menu()) << step.menu_key;
    s.keys(step.menu_key);
    EXPECT_TRUE(s.expect(step.message, {"1", step.line, "1"})) << step.menu_key;
  }
  ASSERT_TRUE(s.quit());
}

TEST(FilesMenu, PageNumbersInBrailleLettersOrDigits) {
  // The first line's 30 cells are more than the 27 kept in front of the number, so numbering has
  // to cut it. With two lines to a page, this text fills one page exactly.
  const std::string page = cells(30) + "\r\nQ \r\n";
  struct Case {
    const char* typed;
    // Letters stand for digits from A for 1, so 12 is "# A B " and 13 is "# A C ". A Z or z after
    // the typed number asks for plain digits.
    const char* first_number;
    const char* second_number;
  } cases[] = {{"12", "# A B ", "# A C "}, {"12Z", "# 1 2 ", "# 1 3 "}, {"12z", "# 1 2 ", "# 1 3 "}};
  for (const auto& c : cases) {
    Session s;
    s.put("doc.zdi", document(page + page, 32, 2, 2));
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.menu());
    s.keys("P");
    ASSERT_TRUE(s.expect(117)) << c.typed;
    s.line(c.typed);
    // Message 118 gives the last number written: starting at 12, two pages end at 13.
    ASSERT_TRUE(s.expect(118, {"13"})) << c.typed;
    ASSERT_TRUE(s.expect(120)) << c.typed;
    s.keys(" ");
    ASSERT_TRUE(s.save_and_quit()) << c.typed;
    EXPECT_EQ(s.doc(), document(cells(27) + c.first_number + "\r\nQ \r\n" + cells(27) +
                                    c.second_number + "\r\nQ \r\n",
                                32, 2, 2))
        << c.typed;
  }
}

TEST(FilesMenu, PageNumbersOnlyFromAPagesFirstLine) {
  Session s;
  const std::string body = "A \r\nB \r\nC \r\n";
  s.put("doc.zdi", document(body));
  ASSERT_TRUE(s.start());
  s.keys(keys::kDown);
  ASSERT_TRUE(s.menu());
  s.keys("P");
  ASSERT_TRUE(s.expect(135));
  ASSERT_TRUE(s.expect(21));
  s.keys(keys::kTab);
  ASSERT_TRUE(s.quit());
  EXPECT_EQ(s.doc(), document(body));
}

TEST(FilesMenu, PageNumbersWithoutANumberOnlyCutOrFill) {
  // 0 or a negative number writes no number; every first line from here on
  // is still cut or filled to the index width less one.
  for (const char* typed : {"0", "-3"}) {
    Session s;
    s.put("doc.zdi", document(cells(30) + "\r\nQ \r\nR \r\nS \r\n", 32, 2, 2));
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.menu());
    s.keys("P");
    ASSERT_TRUE(s.expect(117)) << typed;
    s.line(typed);
    // Message 119 comes in place of 118, as there is no last number to name.
    ASSERT_TRUE(s.expect(119)) << typed;
    ASSERT_TRUE(s.expect(120)) << typed;
    s.keys(" ");
    ASSERT_TRUE(s.save_and_quit()) << typed;
    // The 30 cells are cut to 27, and R gets 26 blank cells to make 27 as well. Q and S are second
    // lines and stay as they were.
    EXPECT_EQ(s.doc(), document(cells(27) + "\r\nQ \r\nR " + cells(26, "  ") + "\r\nS \r\n", 32, 2, 2)) << typed;
  }
}

TEST(FilesMenu, ANumberedLastLineEndsWithALineBreak) {
  Session s;
  s.put("doc.zdi", document("A \r\nB \f C ", 32, 18, 2));
  ASSERT_TRUE(s.start());
  // Numbering starts at the cursor's page, so moving to page 2 first keeps page 1 as it is.
  s.keys(keys::kPgDn);
  ASSERT_TRUE(s.menu());
  s.keys("P");
  ASSERT_TRUE(s.expect(117));
  s.line("7");
  ASSERT_TRUE(s.expect(118, {"7"}));
  s.keys(" ");
  ASSERT_TRUE(s.save_and_quit());
  // C is filled with 26 blank cells to 27, then comes "# G ", the seventh letter for 7. The line
  // had no line break before; numbering adds one.
  EXPECT_EQ(s.doc(), document("A \r\nB \f C " + cells(26, "  ") + "# G \r\n", 32, 18, 2));
}

TEST(FilesMenu, ReadOnlyDocumentsAreNotNumberedCleanedOrSplit) {
  // Thirty cells give P something to cut, the two blank cells after them give X something to
  // remove, and the second page gives B something to split off.
  const std::string doc = document(cells(30) + "    \r\nQ \f R \r\n", 32, 18, 2);
  struct Case {
    const char* key;
    int after;  // the message that follows the refusal
  } cases[] = {{"P", 21}, {"X", 21}, {"B", 110}};
  for (const auto& c : cases) {
    Session s;
    s.put("doc.zdi", doc);
    ASSERT_TRUE(s.start({"/R"})) << c.key;
    ASSERT_TRUE(s.menu());
    s.keys(c.key);
    ASSERT_TRUE(s.expect(158)) << c.key;
    ASSERT_TRUE(s.expect(c.after)) << c.key;
    // After B the editor waits for a key, which a blank answers; P and X are back at the menu
    // prompt, which Tab leaves. Both ways end at the edit screen.
    s.keys(c.after == 110 ? " " : keys::kTab);
    ASSERT_TRUE(s.expect(2)) << c.key;
    ASSERT_TRUE(s.quit()) << c.key;
    // The work copy is compared, so a change that was made there but never saved would show as
    // well.
    EXPECT_EQ(zodi_test::read_file(s.folder.work_copy()), doc) << c.key;
  }
}

TEST(FilesMenu, ReportListsPagesWithOverLongLines) {
  struct Case {
    const char* name;
    std::string body;
    const char* pages;
    // The cursor-restoring sequence right after the text proves that the list ends there; a
    // further page number would come between them and break the match.
    const char* listed;
  } cases[] = {
      {"a blank 33rd cell is not over-long", "A \r\n" + cells(32) + "  \r\n", "1",
       "\xe3\x81\xaa\xe3\x81\x97\x1b[u"},
      {"an over-long line on page 2", "A \f " + cells(33, "B ") + "\r\nC \r\n", "2",
       "2, \x1b[u"},
  };
  for (const auto& c : cases) {
    Session s;
    s.put("doc.zdi", document(c.body, 32, 18, std::atoi(c.pages)));
    ASSERT_TRUE(s.start()) << c.name;
    ASSERT_TRUE(s.menu());
    s.keys("V");
    ASSERT_TRUE(s.expect(126, {"doc.zdi", "32", "18", c.pages})) << c.name;
    EXPECT_TRUE(s.expect_text(c.listed)) << c.name;
    ASSERT_TRUE(s.expect(160));
    s.keys(" ");
    ASSERT_TRUE(s.expect(21));
    s.keys(keys::kTab);
    ASSERT_TRUE(s.quit()) << c.name;
  }
}

TEST(FilesMenu, BlankCellsRemovedAtLineEnds) {
  Session s;
  s.put("doc.zdi", document("A B     \r\nC D \r\nE   F \r\n"));
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  s.keys("x");
  // The count is of cells, not lines: the first line alone loses two. The blank cell between E and
  // F is inside its line and stays.
  ASSERT_TRUE(s.expect(136, {"2"}));
  ASSERT_TRUE(s.expect(21));
  s.keys(keys::kTab);
  ASSERT_TRUE(s.save_and_quit());
  EXPECT_EQ(s.doc(), document("A B \r\nC D \r\nE   F \r\n"));
}

// The hand-over: the user's zodisub.bat copies zodisub.txt so the test can
// see what it was given.
class HandOver : public ::testing::Test {
 protected:
  // The editor is not started here, so that a test can first put further files in its folder.
  void SetUp() override {
    s.put("doc.zdi", document("A \r\n"));
    s.put("zodisub.bat", "cat zodisub.txt > ran.txt\n");
  }
  void finish() {
    ASSERT_TRUE(s.expect(21));
    s.keys(keys::kTab);
    ASSERT_TRUE(s.quit());
  }
  Session s;
};

TEST_F(HandOver, TypedLinesGoToTheScript) {
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  s.keys("J");
  ASSERT_TRUE(s.expect(147));
  s.line("hello");
  s.line("<notes.txt");  // only a first line names a file
  // An empty line ends the text and is not part of what is handed over.
  s.line("");
  ASSERT_TRUE(s.expect(148));
  ASSERT_TRUE(s.expect(160));
  EXPECT_EQ(zodi_test::read_file(s.path("zodisub.txt")), "hello\r\n<notes.txt\r\n");
  EXPECT_EQ(zodi_test::read_file(s.path("ran.txt")), "hello\r\n<notes.txt\r\n");
  s.keys(" ");
  finish();
}

TEST_F(HandOver, AFirstLineNamingATxtFileHandsOverThatFile) {
  // The literal is split because d, e and f are hex digits and would otherwise be read as part of
  // the \x1a escape. That character ends the text: the script gets only "abc" and its line break.
  s.put("notes.TXT", "abc\r\n\x1a" "def");
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  s.keys("J");
  ASSERT_TRUE(s.expect(147));
  // No empty line follows: naming a file completes the hand-over at once. The ending counts in
  // upper case too.
  s.line("<notes.TXT");
  ASSERT_TRUE(s.expect(148));
  ASSERT_TRUE(s.expect(160));
  EXPECT_EQ(zodi_test::read_file(s.path("ran.txt")), "abc\r\n");
  s.keys(" ");
  finish();
}

TEST_F(HandOver, OtherFirstLinesAreText) {
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  s.keys("J");
  ASSERT_TRUE(s.expect(147));
  // Only the .txt ending makes a file name of it, so this line is kept as text and an empty line
  // has to end the input.
  s.line("<notes.doc");
  s.line("");
  ASSERT_TRUE(s.expect(148));
  ASSERT_TRUE(s.expect(160));
  EXPECT_EQ(zodi_test::read_file(s.path("ran.txt")), "<notes.doc\r\n");
  s.keys(" ");
  finish();
}

TEST_F(HandOver, NothingToHandOverRunsNothing) {
  struct Case {
    const char* name;
    const char* first_line;
  } cases[] = {{"an empty first line", ""}, {"a text file that is missing", "<missing.txt"}};
  for (const auto& c : cases) {
    // Each case has an editor and folder of its own, so no ran.txt can be left from the case
    // before; the fixture's session is not started.
    Session t;
    t.put("doc.zdi", document("A \r\n"));
    t.put("zodisub.bat", "cat zodisub.txt > ran.txt\n");
    ASSERT_TRUE(t.start()) << c.name;
    ASSERT_TRUE(t.menu());
    t.keys("J");
    ASSERT_TRUE(t.expect(147)) << c.name;
    t.line(c.first_line);
    ASSERT_TRUE(t.expect(149)) << c.name;
    ASSERT_TRUE(t.expect(21)) << c.name;
    EXPECT_FALSE(zodi_test::file_exists(t.path("ran.txt"))) << c.name;
    t.keys(keys::kTab);
    ASSERT_TRUE(t.quit());
  }
}

TEST_F(HandOver, ATextThatCannotBeCreatedRunsNothing) {
  // A folder where zodisub.txt should be: the file cannot be created.
  ASSERT_EQ(std::system(("mkdir '" + s.path("zodisub.txt") + "'").c_str()), 0);
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  s.keys("J");
  // Message 159 comes directly after J, before a line is typed: the file is created before the
  // text is asked for.
  ASSERT_TRUE(s.expect(159));
  finish();
  EXPECT_FALSE(zodi_test::file_exists(s.path("ran.txt")));
}

TEST(FilesMenu, CopyTakesTheDestinationAsAName) {
  Session s;
  s.put("doc.zdi", document("A \r\n"));
  ASSERT_TRUE(s.start());
  struct Case {
    const char* typed;
    // The second name would run a command if a shell read it. It has to come out as one file name,
    // with its semicolon and blanks.
    const char* made;
  } cases[] = {{"copy.zdi", "copy.zdi"}, {"x; touch pwned", "x; touch pwned"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(s.menu());
    s.keys("c");  // lower case works too
    ASSERT_TRUE(s.expect(113, {"doc.zdi"})) << c.typed;
    ASSERT_TRUE(s.expect(114)) << c.typed;
    s.line(c.typed);
    ASSERT_TRUE(s.expect(160)) << c.typed;
    s.keys(" ");
    ASSERT_TRUE(s.expect(21)) << c.typed;
    // Back to the edit screen, where the next round opens the menu again.
    s.keys("0");
    EXPECT_EQ(zodi_test::read_file(s.path(c.made)), document("A \r\n")) << c.typed;
  }
  // A file of this name would mean that the part after the semicolon had been run.
  EXPECT_FALSE(zodi_test::file_exists(s.path("pwned")));
  ASSERT_TRUE(s.quit());
}

TEST(FilesMenu, DirListsTheDocumentFile) {
  Session s;
  s.put("doc.zdi", document("A \r\n"));
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  s.keys("D");
  ASSERT_TRUE(s.expect_text("doc.zdi"));
  ASSERT_TRUE(s.expect(160));
  s.keys(" ");
  ASSERT_TRUE(s.expect(21));
  s.keys(keys::kTab);
  ASSERT_TRUE(s.quit());
}

}  // namespace
