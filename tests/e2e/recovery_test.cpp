// Recovery after a crash: the editor killed (SIGKILL, as by a power cut or
// an out-of-memory kill) while it edits, then "zodi . /T": the book comes
// back whole with every completed edit, and only for the document the
// working copy belongs to; a document changed since, or a working copy
// nobody knows, is refused with both files left as they were.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// 300 lines, 17 pages: "B C " then the line's number in cells.
std::string book_body() {
  std::string b;
  for (int i = 0; i < 300; ++i) b += "B C " + std::string(1, static_cast<char>('A' + i % 26)) + " \r\n";
  return b;
}

// Another editor on the kit folder of session s.
bool start_again(zodi_test::PtyRunner& run, EditorSession& s, const std::vector<std::string>& args) {
  zodi_test::RunOptions o;
  o.program = zodi_test::kit_program("zodi");
  o.args = args;
  o.env["ZODI_BASE"] = s.folder().base();
  o.cwd = s.folder().path();
  return run.start(o);
}

bool shows(zodi_test::PtyRunner& run, const std::string& text) { return run.wait_for(text, 5000); }

// The files of the kit folder that a refused resume must leave alone.
struct Files {
  std::string work, journal, doc;
};
Files files_of(EditorSession& s, const std::string& doc) {
  return {read_file(s.folder().work_copy()), read_file(s.folder().file("zodi.jnl")), read_file(doc)};
}

// Resumes with "zodi . /T" and saves at the end; the saved document.
std::string resume_and_save(EditorSession& s, const std::string& doc) {
  zodi_test::PtyRunner again;
  EXPECT_TRUE(start_again(again, s, {".", "/T"}));
  EXPECT_TRUE(shows(again, kit_message(2)));
  again.send(keys::kEsc);
  if (shows(again, kit_message(9))) again.send(keys::kEnter);
  EXPECT_EQ(again.wait_exit(10000), 0);
  return read_file(doc);
}

// Killed while a typed line is open in cell entry, in the middle of the
// book: the resume has every line, and the cell.
TEST(Recovery, AKillInTheMiddleOfATypedLineLosesNothing) {
  EditorSession s;
  s.configure({"-i=1"});
  const std::string body = book_body();
  const std::string doc = s.folder().file("book.zdi");
  write_file(doc, make_document(body));
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(keys::F(6));
  ASSERT_TRUE(s.wait_for(kit_message(6)));
  s.type("M9\r");  // page 9: line 145
  s.type("f.");    // dot 1 put in before the line's first cell, in cell entry
  ASSERT_TRUE(s.wait_for("あ"));
  s.type("d./");   // and dot 2 after it; the line is still open
  ASSERT_TRUE(s.wait_for("P9-L1-C3"));
  s.run().signal(SIGKILL);
  s.finish();
  std::string expected = body;
  expected.insert(static_cast<size_t>(8 * 18 * 8), "A 1 ");
  EXPECT_EQ(resume_and_save(s, doc).substr(64), expected);
}

// A clean session on a.zdi leaves a log naming it; a session on b.zdi is
// then killed. "zodi . /T" would resume b's working copy into a.zdi: it is
// refused, naming b, and nothing is written; without the log the journal
// says b, and b gets its edit.
TEST(Recovery, AResumeGoesOnlyToTheWorkingCopysOwnDocument) {
  EditorSession s;
  s.configure({"-l=1", "-i=1"});
  const std::string a = s.folder().file("a.zdi");
  const std::string b = s.folder().file("b.zdi");
  write_file(a, make_document("A A \r\n"));
  write_file(b, make_document("B B \r\n"));
  ASSERT_TRUE(s.start({"a.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(keys::kEsc);
  ASSERT_EQ(s.finish(), 0);
  ASSERT_EQ(read_file(s.folder().log()), "a.zdi;64\r\n");
  {
    zodi_test::PtyRunner edit_b;
    ASSERT_TRUE(start_again(edit_b, s, {"b.zdi"}));
    ASSERT_TRUE(shows(edit_b, kit_message(2)));
    edit_b.send("f.");
    ASSERT_TRUE(shows(edit_b, "あ"));
    edit_b.signal(SIGKILL);
    edit_b.wait_exit(5000);
  }
  Files before = files_of(s, a);
  {
    zodi_test::PtyRunner resume;
    ASSERT_TRUE(start_again(resume, s, {".", "/T"}));
    EXPECT_TRUE(resume.wait_for(kit_message(171, {b}), 5000)) << resume.screen().text();
    EXPECT_TRUE(resume.wait_for(kit_message(175), 5000));
    EXPECT_NE(resume.wait_exit(5000), -1);
  }
  Files after = files_of(s, a);
  EXPECT_EQ(after.doc, make_document("A A \r\n"));
  EXPECT_EQ(after.work, before.work);
  EXPECT_EQ(after.journal, before.journal);
  EXPECT_EQ(read_file(b), make_document("B B \r\n"));
  // Without the log the working copy's journal names b.
  ASSERT_EQ(std::remove(s.folder().log().c_str()), 0);
  EXPECT_EQ(resume_and_save(s, b), make_document("A B B \r\n"));
}

// The document written by someone else after the working copy was made:
// a save of the resumed copy would undo that writing, so the resume is
// refused; a working copy no journal speaks for is kept, not replaced.
TEST(Recovery, AResumeRefusesAChangedDocumentAndAWorkingCopyOfNoKnownDocument) {
  EditorSession s;
  const std::string b = s.folder().file("b.zdi");
  write_file(b, make_document("B B \r\n"));
  ASSERT_TRUE(s.start({"b.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type("f.");
  ASSERT_TRUE(s.wait_for("あ"));
  s.run().signal(SIGKILL);
  s.finish();
  write_file(b, make_document("C C C \r\n"));  // written since, by another program
  Files before = files_of(s, b);
  {
    zodi_test::PtyRunner resume;
    ASSERT_TRUE(start_again(resume, s, {".", "/T"}));
    EXPECT_TRUE(resume.wait_for(kit_message(172, {b}), 5000)) << resume.screen().text();
    EXPECT_NE(resume.wait_exit(5000), -1);
  }
  Files after = files_of(s, b);
  EXPECT_EQ(after.doc, before.doc);
  EXPECT_EQ(after.work, before.work);
  EXPECT_EQ(after.journal, before.journal);

  // No log, no journal: nobody knows whose the working copy is.
  ASSERT_EQ(std::remove(s.folder().file("zodi.jnl").c_str()), 0);
  write_file(s.folder().work_copy(), make_document("K \r\n"));
  {
    zodi_test::PtyRunner resume;
    ASSERT_TRUE(start_again(resume, s, {".", "/T"}));
    EXPECT_TRUE(resume.wait_for(kit_message(173), 5000)) << resume.screen().text();
    EXPECT_NE(resume.wait_exit(5000), -1);
  }
  EXPECT_EQ(read_file(s.folder().work_copy()), make_document("K \r\n"));
  EXPECT_EQ(read_file(s.folder().file("zodi.zdi")), "");  // no default document made over it
}

// A hand-edited log whose position falls inside a cell: the cursor goes to
// that cell, and typing puts cells between cells, never splitting one.
TEST(Recovery, AnOddPositionInTheLogIsTakenToItsCell) {
  EditorSession s;
  s.configure({"-i=1"});
  const std::string doc = s.folder().file("book.zdi");
  write_file(doc, make_document("B C D \r\nE \r\n"));
  write_file(s.folder().log(), "book.zdi;67\r\n");
  ASSERT_TRUE(s.start({"."}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type("f.");
  ASSERT_TRUE(s.wait_for("あ"));
  s.type(keys::F(8));
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(doc).substr(64), "B A C D \r\nE \r\n");
}

}  // namespace
