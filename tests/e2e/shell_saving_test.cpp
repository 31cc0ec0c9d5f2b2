// Saving and ending: the end-of-editing question with Enter, Esc and other
// keys, the save command, the open command, the backup copy and the
// read-only rules, checked against the bytes on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

const std::string kOld = make_document("B C \r\nD ");
// Typing dot 1 ("f", then "." to complete) at the start of the document
// inserts the cell "A " (insert mode) or overwrites the first one.
const std::string kTypeCell = "f.";

// Starts on book.zdi (with kOld) and types one cell.
void start_and_edit(EditorSession& s, const std::vector<std::string>& extra_args = {}) {
  write_file(s.folder().file("book.zdi"), kOld);
  std::vector<std::string> args = {"book.zdi"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  ASSERT_TRUE(s.start(args));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(kTypeCell);
  ASSERT_TRUE(s.wait_for("あ"));
}

std::string edited() { return make_document("A C \r\nD "); }  // overwrite mode

TEST(ShellSaving, EnterAtTheQuestionWritesTheDocument) {
  EditorSession s;
  start_and_edit(s);
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.type(keys::kEnter);
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), edited());
  // No backup without "-b=1".
  EXPECT_FALSE(zodi_test::file_exists(s.folder().file("book.bak")));
}

TEST(ShellSaving, EscAtTheQuestionKeepsTheDocument) {
  EditorSession s;
  start_and_edit(s);
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(10)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), kOld);
  // The work stays in the working copy.
  EXPECT_EQ(read_file(s.folder().work_copy()), edited());
}

TEST(ShellSaving, AnotherKeyGoesBackToEditingAndAsksAgain) {
  EditorSession s;
  start_and_edit(s);
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.type("x");
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.run().pump(100);
  s.type(keys::kCtrlQ);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.type(keys::kEnter);
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), edited());
}

TEST(ShellSaving, SaveCommandWritesAndKeepsEditing) {
  EditorSession s;
  start_and_edit(s);
  s.type(zodi_test::keys::F(8));
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), edited());
  // Saved and unchanged since: the end asks nothing.
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(0)));
  EXPECT_FALSE(s.screen().contains(kit_message(9)));
  EXPECT_EQ(s.finish(), 0);
}

TEST(ShellSaving, SaveKeepsThePermissionsAndAFollowingLink) {
  EditorSession s;
  write_file(s.folder().file("real.zdi"), kOld);
  chmod(s.folder().file("real.zdi").c_str(), 0640);
  ASSERT_EQ(symlink("real.zdi", s.folder().file("book.zdi").c_str()), 0);
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(kTypeCell);
  ASSERT_TRUE(s.wait_for("あ"));
  s.type(zodi_test::keys::F(8));
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
  struct stat st;
  ASSERT_EQ(lstat(s.folder().file("book.zdi").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(s.folder().file("real.zdi").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(read_file(s.folder().file("real.zdi")), edited());
}

TEST(ShellSaving, ReadOnlyNeverWritesAndNeverAsks) {
  EditorSession s;
  write_file(s.folder().file("book.zdi"), kOld);
  ASSERT_TRUE(s.start({"book.zdi", "/R"}));
  ASSERT_TRUE(s.wait_for(kit_message(81)));
  s.type(kTypeCell);
  s.type(zodi_test::keys::F(8));
  s.run().pump(200);
  EXPECT_FALSE(s.screen().contains(kit_message(8)));
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(0)));
  EXPECT_FALSE(s.screen().contains(kit_message(9)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), kOld);
}

TEST(ShellSaving, BackupOnlyAtTheEndAndOnlyWhenAsked) {
  EditorSession s;
  s.configure({"-b=1"});
  write_file(s.folder().file("book.zdi"), kOld);
  struct utimbuf old_time = {978307200, 978307200};  // 2001-01-01 00:00:00 UTC
  ASSERT_EQ(utime(s.folder().file("book.zdi").c_str(), &old_time), 0);
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(kTypeCell);
  ASSERT_TRUE(s.wait_for("あ"));
  // The save command never makes a backup.
  s.type(zodi_test::keys::F(8));
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  EXPECT_FALSE(zodi_test::file_exists(s.folder().file("book.bak")));
  std::string saved = read_file(s.folder().file("book.zdi"));
  struct stat saved_stat;
  ASSERT_EQ(stat(s.folder().file("book.zdi").c_str(), &saved_stat), 0);
  ASSERT_EQ(utime(s.folder().file("book.zdi").c_str(), &old_time), 0);
  // Another change, then the end with Enter: the backup holds the document
  // as it was, with its date and time.
  s.type(keys::kRight);
  s.type("d.");
  s.run().pump(200);
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.type(keys::kEnter);
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("book.bak")), saved);
  struct stat st;
  ASSERT_EQ(stat(s.folder().file("book.bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, old_time.modtime);
  EXPECT_NE(read_file(s.folder().file("book.zdi")), saved);
  ASSERT_EQ(stat(s.folder().file("book.zdi").c_str(), &st), 0);
  EXPECT_NE(st.st_mtime, old_time.modtime);
}

TEST(ShellSaving, NoBackupForANameWithoutExtensionOrNamedBak) {
  for (const char* name : {"book", "book.bak"}) {
    EditorSession s;
    s.configure({"-b=1"});
    write_file(s.folder().file(name), kOld);
    ASSERT_TRUE(s.start({name}));
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    s.type(kTypeCell);
    ASSERT_TRUE(s.wait_for("あ"));
    s.type(keys::kEsc);
    ASSERT_TRUE(s.wait_for(kit_message(9)));
    s.type(keys::kEnter);
    ASSERT_TRUE(s.wait_for(kit_message(8)));
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(read_file(s.folder().file(name)), edited()) << name;
    if (std::string(name) == "book") {
      EXPECT_FALSE(zodi_test::file_exists(s.folder().file("book.bak")));
    }
  }
}

TEST(ShellSaving, OpenCommandReplacesTheWorkingCopy) {
  EditorSession s;
  write_file(s.folder().file("other.zdi"), make_document("E F \r\n", 30, 20));
  start_and_edit(s);
  s.type(zodi_test::keys::F(7));
  ASSERT_TRUE(s.wait_for(kit_message(7)));
  s.type("other.zdi\r");
  ASSERT_TRUE(s.wait_for(kit_message(80, {"other.zdi"})));
  ASSERT_TRUE(s.wait_for(kit_message(82)));
  ASSERT_TRUE(s.wait_for("ら"));  // E is ら
  EXPECT_EQ(read_file(s.folder().work_copy()), make_document("E F \r\n", 30, 20));
  // The earlier document's unsaved change is gone; this one is unchanged.
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(0)));
  EXPECT_FALSE(s.screen().contains(kit_message(9)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), kOld);
}

TEST(ShellSaving, OpenCommandOptionsAndRefusals) {
  EditorSession s;
  write_file(s.folder().file("other.zdi"), make_document("E \r\n"));
  write_file(s.folder().file("bad.zdi"), "not a document\r\n");
  write_file(s.folder().file("book.zdi"), kOld);
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  // An empty line: back at once with the old document.
  s.type(zodi_test::keys::F(7));
  ASSERT_TRUE(s.wait_for(kit_message(7)));
  s.type("\r");
  s.run().pump(150);
  // Read-only with "/r" after the name.
  s.type(zodi_test::keys::F(7));
  s.type("other.zdi /r\r");
  ASSERT_TRUE(s.wait_for(kit_message(81)));
  // A name in a folder that does not exist cannot be created: message 13,
  // and editing goes on with other.zdi.
  s.type(zodi_test::keys::F(7));
  s.type("nowhere/new.zdi\r");
  ASSERT_TRUE(s.wait_for(kit_message(13)));
  // A document whose header is refused ends the program.
  s.type(zodi_test::keys::F(7));
  s.type("bad.zdi\r");
  ASSERT_TRUE(s.wait_for(kit_message(14)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("bad.zdi")), "not a document\r\n");
}

}  // namespace
