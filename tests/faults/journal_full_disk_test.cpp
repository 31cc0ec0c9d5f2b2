// A full disk while the editor journals its edits and folds the journal
// into the working copy, and during the file menu's insert of pages: message
// 157, editing goes on, and nothing is lost: once there is room again the
// working copy takes everything, a resume after a kill has every edit, and
// a whole-document command that could not be written leaves the document as
// it was. The limit on file size (set on the running editor, SIGXFSZ
// ignored) makes the writes that reach it fail as on a full disk.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// About 24 KB of body.
std::string big_body() {
  std::string b;
  for (int i = 0; i < 4000; ++i) b += "B C \r\n";
  return b;
}

bool limit_files(EditorSession& s, long bytes) {
  struct rlimit lim = {bytes < 0 ? RLIM_INFINITY : static_cast<rlim_t>(bytes), RLIM_INFINITY};
  return prlimit(s.run().pid(), RLIMIT_FSIZE, &lim, nullptr) == 0;
}

bool start_ignoring_xfsz(EditorSession& s, const std::vector<std::string>& args) {
  signal(SIGXFSZ, SIG_IGN);  // inherited through exec: the write fails instead
  bool started = s.start(args);
  signal(SIGXFSZ, SIG_DFL);
  return started && s.wait_for(kit_message(2));
}

long size_of(const std::string& path) { return static_cast<long>(read_file(path).size()); }

// Resumes the kit folder of s ("zodi . /T") and saves at the end.
std::string resume_and_save(EditorSession& s, const std::string& doc) {
  zodi_test::PtyRunner again;
  zodi_test::RunOptions o;
  o.program = zodi_test::kit_program("zodi");
  o.args = {".", "/T"};
  o.env["ZODI_BASE"] = s.folder().base();
  o.cwd = s.folder().path();
  EXPECT_TRUE(again.start(o));
  EXPECT_TRUE(again.wait_for(kit_message(2)));
  again.send(keys::kEsc);
  if (again.wait_for(kit_message(9))) again.send(keys::kEnter);
  EXPECT_EQ(again.wait_exit(10000), 0);
  return read_file(doc);
}

TEST(JournalFullDisk, TypingGoesOnAndNothingIsLost) {
  EditorSession s;
  s.configure({"-i=1"});
  const std::string doc = s.folder().file("book.zdi");
  write_file(doc, make_document("B \r\n"));
  ASSERT_TRUE(start_ignoring_xfsz(s, {"book.zdi"}));
  ASSERT_TRUE(limit_files(s, size_of(s.folder().file("zodi.jnl"))));
  s.type("f.");
  ASSERT_TRUE(s.wait_for("あ"));
  EXPECT_TRUE(s.wait_for(kit_message(157)));
  s.type("d./");
  ASSERT_TRUE(s.wait_for("P1-L1-C3"));
  // Room again: at the next pause the working copy takes everything.
  ASSERT_TRUE(limit_files(s, -1));
  s.type("*");
  s.run().pump(500);
  s.run().signal(SIGKILL);
  s.finish();
  EXPECT_EQ(resume_and_save(s, doc).substr(64), "A 1 B \r\n");
}

TEST(JournalFullDisk, AFoldThatCannotBeWrittenKeepsTheJournal) {
  EditorSession s;
  s.configure({"-i=1"});
  const std::string doc = s.folder().file("book.zdi");
  const std::string body = big_body();
  write_file(doc, make_document(body));
  ASSERT_TRUE(start_ignoring_xfsz(s, {"book.zdi"}));
  s.type("f.");
  ASSERT_TRUE(s.wait_for("あ"));
  // The journal still takes records; a whole working copy does not fit.
  ASSERT_TRUE(limit_files(s, 4096));
  s.type("d./");
  ASSERT_TRUE(s.wait_for("P1-L1-C3"));
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.type(keys::kEsc);  // the document stays as it was; the fold at the end fails
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(doc), make_document(body));
  EXPECT_EQ(resume_and_save(s, doc).substr(64), "A 1 " + body);
}

// F6 "<" with the disk full, first for the pages themselves, then for their
// journal record: cancelled, nothing inserted; with room again every edit,
// the save and the end's question work.
TEST(JournalFullDisk, AnInsertOfPagesThatCannotBeWrittenChangesNothing) {
  const std::string source_body = big_body();
  for (long extra : {-20000L, 100L}) {
    EditorSession s;
    s.configure({"-i=1"});
    const std::string doc = s.folder().file("book.zdi");
    write_file(doc, make_document("B \r\nC \r\n"));
    write_file(s.folder().file("pages.zdi"), make_document(source_body));
    ASSERT_TRUE(start_ignoring_xfsz(s, {"book.zdi"}));
    ASSERT_TRUE(limit_files(s, static_cast<long>(source_body.size()) + extra));
    s.type(keys::F(6));
    ASSERT_TRUE(s.wait_for(kit_message(6)));
    s.type("<1\r300\rpages.zdi\r");  // every page of the source
    EXPECT_TRUE(s.wait_for(kit_message(101))) << extra;  // cancelled
    EXPECT_TRUE(s.screen().text().find(kit_message(99, {std::to_string(source_body.size())})) == std::string::npos);
    s.type(keys::kEnter);  // the key after the command
    ASSERT_TRUE(s.wait_for(kit_message(2), 5000) || s.wait_for(kit_message(123), 5000));
    ASSERT_TRUE(limit_files(s, -1));
    s.type("f.");
    ASSERT_TRUE(s.wait_for("あ"));
    s.type(keys::F(8));
    EXPECT_TRUE(s.wait_for(kit_message(8))) << extra;
    EXPECT_EQ(read_file(doc).substr(64), "A B \r\nC \r\n") << extra;
    s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), 0);
  }
}

}  // namespace
