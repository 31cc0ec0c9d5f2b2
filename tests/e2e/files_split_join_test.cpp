// Inserting, writing and splitting page ranges end to end: the real editor,
// the page prompts typed as a user types them, every file's bytes compared.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/files_session.h"

namespace {

using files_e2e::document;
using files_e2e::repeated;
using files_e2e::Session;
namespace keys = zodi_test::keys;

// Types a page-range command's answers: the key, then each typed line.
void command(Session& s, const char* key, const std::vector<std::string>& typed) {
  // Every answer is typed blind: no prompt is waited for by its text. The pump only collects
  // output and leaves the session's mark where it was, so a message shown while the answers are
  // typed can still be expected afterwards.
  s.keys(key);
  for (const std::string& t : typed) {
    s.run.pump(30);
    s.line(t);
  }
}

// After a page-range command: the key at message 110, back in the edit screen.
bool back_to_edit(Session& s) {
  // The order matters. Matching 110 moves the mark past it, so the title awaited after the key
  // press has to be one printed anew, not the one from the start of the session.
  if (!s.expect(110)) return false;
  s.keys(" ");
  return s.expect(2);
}

TEST(FilesSplitJoin, InsertsPagesTwoToThreeInFrontOfTheCurrentLine) {
  Session s;
  s.put("doc.zdi", document("X \r\nY \r\n"));
  // Page 2's break has an odd second byte: it arrives as FF and a space.
  s.put("src.zdi", document("A1\r\nA2\f B1\r\nB2\f0C1\r\n\f D1\r\n", 32, 18, 4));
  ASSERT_TRUE(s.start());
  // The cursor goes to the second line, Y, so the pages must land between X and Y.
  s.keys(keys::kDown);
  ASSERT_TRUE(s.menu());
  command(s, "<", {"2", "3", "src.zdi"});
  // Both breaks come along, the one that ends page 3 included: 4 + 2 + 2 + 4 + 2 = 14 bytes, the
  // count message 99 has to show. Y then follows the second break and stands on page 3, hence the
  // page count of 3 below.
  const std::string pages = "B1\r\nB2\f C1\r\n\f ";
  ASSERT_TRUE(s.expect(99, {std::to_string(pages.size())}));
  ASSERT_TRUE(back_to_edit(s));
  ASSERT_TRUE(s.save_and_quit());
  EXPECT_EQ(s.doc(), document("X \r\n" + pages + "Y \r\n", 32, 18, 3));
}

TEST(FilesSplitJoin, InsertedPagesDoNotRunIntoTheCurrentLine) {
  Session s;
  s.put("doc.zdi", document("X \r\n"));
  s.put("src.zdi", document("A \f B ", 32, 18, 2));  // the last line has no break
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  command(s, "<", {"2", "2", "src.zdi"});
  // Page 2 of the source is just the two bytes of "B ". A line end is added to keep X on a line of
  // its own, and it is counted too: 2 + 2 = 4.
  ASSERT_TRUE(s.expect(99, {"4"}));
  ASSERT_TRUE(back_to_edit(s));
  ASSERT_TRUE(s.save_and_quit());
  EXPECT_EQ(s.doc(), document("B \r\nX \r\n"));
}

TEST(FilesSplitJoin, InsertInReadOnlyModeChangesNothing) {
  Session s;
  const std::string doc = document("X \r\n");
  s.put("doc.zdi", doc);
  s.put("src.zdi", document("A \r\n"));
  ASSERT_TRUE(s.start({"/R"}));
  ASSERT_TRUE(s.menu());
  // Only the command key is sent, without answers, because the refusal has to come before the
  // first prompt.
  s.keys("<");
  ASSERT_TRUE(s.expect(158));
  ASSERT_TRUE(s.expect(101));
  ASSERT_TRUE(back_to_edit(s));
  // quit sends a single Esc and needs exit code 0, so it also checks that no end-of-editing
  // question about changes comes up.
  ASSERT_TRUE(s.quit());
  EXPECT_EQ(s.doc(), doc);
  EXPECT_EQ(zodi_test::read_file(s.folder.work_copy()), doc);
}

TEST(FilesSplitJoin, InsertRefusesAFileThatIsNoDocument) {
  struct Case {
    const char* name;
    std::string source;
  } cases[] = {
      {"a text file", "just some words\nand more\n"},
      {"a body with lower-case letters", document("ab\r\n")},
      {"an empty file", ""},
  };
  // Each source gets its own folder and editor, so nothing left by one case can influence the
  // next.
  for (const auto& c : cases) {
    Session s;
    const std::string doc = document("X \r\n");
    s.put("doc.zdi", doc);
    s.put("src.zdi", c.source);
    ASSERT_TRUE(s.start()) << c.name;
    ASSERT_TRUE(s.menu());
    command(s, "<", {"1", "1", "src.zdi"});
    ASSERT_TRUE(s.expect(101)) << c.name;
    ASSERT_TRUE(back_to_edit(s));
    ASSERT_TRUE(s.quit()) << c.name;
    EXPECT_EQ(s.doc(), doc) << c.name;
  }
}

TEST(FilesSplitJoin, WritesPagesOneToOneWithEighteenLinesPerPage) {
  Session s;
  // The body holds no form feed. The page boundary comes from the header's 18 lines per page
  // alone: page 1 is the 18 A lines, page 2 the 3 B lines.
  const std::string body = repeated(18, "A \r\n") + repeated(3, "B \r\n");
  s.put("doc.zdi", document(body, 32, 18, 2));
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  command(s, ">", {"1", "1", "out.zdi"});
  // Each line is 4 bytes, so page 1 gives 72; the 64-byte header is not part of the count.
  ASSERT_TRUE(s.expect(105, {std::to_string(18 * 4)}));
  ASSERT_TRUE(back_to_edit(s));
  ASSERT_TRUE(s.quit());
  EXPECT_EQ(zodi_test::read_file(s.path("out.zdi")), document(repeated(18, "A \r\n"), 32, 18, 1));
  EXPECT_EQ(s.doc(), document(body, 32, 18, 2));
}

TEST(FilesSplitJoin, WritesToTheNextFreeNumberedName) {
  Session s;
  s.put("doc.zdi", document("A \r\n"));
  s.put("VOL001.zdi", "taken");
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  // With VOL001.zdi present, the question mark has to become 002 and the extension is added. The
  // typed range 0 to 0 yields the whole one-page document.
  command(s, ">", {"0", "0", "VOL?"});
  ASSERT_TRUE(s.expect(95));
  ASSERT_TRUE(s.expect(97, {"1"}));
  ASSERT_TRUE(s.expect(103, {"VOL002.zdi"}));
  ASSERT_TRUE(back_to_edit(s));
  ASSERT_TRUE(s.quit());
  EXPECT_EQ(zodi_test::read_file(s.path("VOL001.zdi")), "taken");
  EXPECT_EQ(zodi_test::read_file(s.path("VOL002.zdi")), document("A \r\n"));
}

TEST(FilesSplitJoin, AnExistingFileIsOverwrittenOnlyAfterEnter) {
  struct Case {
    const char* answer;
    bool overwritten;
  } cases[] = {{"n", false}, {" ", false}, {keys::kEnter, true}};
  for (const auto& c : cases) {
    Session s;
    s.put("doc.zdi", document("A \r\n"));
    s.put("out.zdi", "old");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.menu());
    command(s, ">", {"1", "1", "out.zdi"});
    ASSERT_TRUE(s.expect(104));
    s.keys(c.answer);
    // A refused overwrite reports the cancel with 101 before the wait for a key; after Enter the
    // command goes on without it.
    if (!c.overwritten) {
      ASSERT_TRUE(s.expect(101));
    }
    ASSERT_TRUE(back_to_edit(s));
    ASSERT_TRUE(s.quit());
    EXPECT_EQ(zodi_test::read_file(s.path("out.zdi")), c.overwritten ? document("A \r\n") : "old");
  }
}

TEST(FilesSplitJoin, SplitsAtPageTwo) {
  Session s;
  // Page 1 is "A \r\nB " with its break, page 2 "C \r\n" with its break, page 3 "D \r\n".
  // Splitting at 2 moves 4 + 2 + 4 = 10 bytes to the new file. The break before the split stays
  // with the document, whose page count still becomes 1 because nothing follows it.
  s.put("doc.zdi", document("A \r\nB \f C \r\n\f D \r\n", 32, 18, 3));
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  command(s, "B", {"2", "part.zdi"});
  ASSERT_TRUE(s.expect(105, {"10"}));
  ASSERT_TRUE(back_to_edit(s));
  ASSERT_TRUE(s.save_and_quit());
  EXPECT_EQ(zodi_test::read_file(s.path("part.zdi")), document("C \r\n\f D \r\n", 32, 18, 2));
  EXPECT_EQ(s.doc(), document("A \r\nB \f ", 32, 18, 1));
}

TEST(FilesSplitJoin, ASplitThatCannotBeWrittenKeepsTheDocument) {
  Session s;
  const std::string doc = document("A \f B \r\n", 32, 18, 2);
  s.put("doc.zdi", doc);
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.menu());
  // On Linux this device can be opened but every write to it fails with "no space left", which
  // reaches the write error rather than the open error. It already exists, so the overwrite
  // question has to be answered first.
  command(s, "B", {"2", "/dev/full"});
  ASSERT_TRUE(s.expect(104));
  s.keys(keys::kEnter);
  ASSERT_TRUE(s.expect(157));
  ASSERT_TRUE(s.expect(101));
  ASSERT_TRUE(back_to_edit(s));
  // The single Esc is enough only if the pages were not taken out of the document when the write
  // failed.
  ASSERT_TRUE(s.quit());
  EXPECT_EQ(s.doc(), doc);
}

// A cancel at each prompt leaves the document and every other file as it was.
TEST(FilesSplitJoin, ACancelAtEveryPromptChangesNothing) {
  struct Case {
    const char* name;
    const char* key;
    std::vector<std::string> typed;
  } cases[] = {
      {"insert: a negative first page", "<", {"-1"}},
      {"insert: a negative last page", "<", {"1", "-2"}},
      {"insert: the last page before the first", "<", {"3", "2"}},
      {"insert: a source that cannot be opened", "<", {"1", "1", "missing.zdi"}},
      {"insert: no source named", "<", {"1", "1", ""}},
      {"write: a negative first page", ">", {"-3"}},
      {"write: the last page before the first", ">", {"2", "1"}},
      {"write: no name", ">", {"1", "1", ""}},
      {"write: a file that cannot be created", ">", {"1", "1", "no/such/folder/out.zdi"}},
      {"write: onto the working copy", ">", {"1", "1", "zodi.zdj"}},
      {"split: onto the working copy", "B", {"2", "zodi.zdj"}},
      {"split: a negative page", "B", {"-1"}},
      {"split: no name", "B", {"1", ""}},
  };
  for (const auto& c : cases) {
    Session s;
    // Three pages, so that the reversed ranges 3 to 2 and 2 to 1 name existing pages and are
    // turned down for their order alone.
    const std::string doc = document("A \f B \f C \r\n", 32, 18, 3);
    s.put("doc.zdi", doc);
    s.put("src.zdi", document("S \r\n"));
    ASSERT_TRUE(s.start()) << c.name;
    ASSERT_TRUE(s.menu());
    command(s, c.key, c.typed);
    // The typed answers stop at the one that should end the command, so 101 has to appear without
    // a further key.
    ASSERT_TRUE(s.expect(101)) << c.name;
    ASSERT_TRUE(back_to_edit(s)) << c.name;
    ASSERT_TRUE(s.quit()) << c.name;
    EXPECT_EQ(s.doc(), doc) << c.name;
    EXPECT_EQ(zodi_test::read_file(s.path("src.zdi")), document("S \r\n")) << c.name;
    EXPECT_FALSE(zodi_test::file_exists(s.path("out.zdi"))) << c.name;
  }
}

}  // namespace
