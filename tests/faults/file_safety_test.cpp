// Links planted at the names the editor writes, and documents of other
// users, as a table: a link at the working copy is refused; a link at any
// other name the editor writes (the scratch file, the log, the backup, the
// replacements' old fixed names, zodisub.txt, a new document of F6 > or B,
// the copy of F6 C) is replaced or removed, and the file it points at is
// never written. A
// save keeps the document's owner, group, mode and hard links, and gives
// the backup and the working copy the document's mode. The ownership cases
// need root (as CI runs) and act as users the test makes up by number;
// elsewhere they are skipped with a message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/faults/menu_steps.h"
#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::TempDir;
using zodi_test::write_file;
namespace keys = zodi_test::keys;
using menu_steps::copy_document;
using menu_steps::edit_and_save;
using menu_steps::handover;
using menu_steps::page_command;
using menu_steps::PageCommand;

const std::string kBook = make_document("B C \r\nD E \r\n");
const std::string kPrecious = "precious: never to be written by the editor";

struct stat stat_of(const std::string& path, bool follow = false) {
  struct stat st {};
  if (follow) {
    stat(path.c_str(), &st);
  } else {
    lstat(path.c_str(), &st);
  }
  return st;
}

bool is_link(const std::string& path) { return S_ISLNK(stat_of(path).st_mode); }

// What the run does after the start.
enum class Steps { kStartOnly, kEditAndSave, kHandover, kWritePages, kSplit, kCopy };

// Starts on the document, types dot 1 over its first cell, saves with F8
// and ends.
void type_and_save(EditorSession& s, const char* document) {
  ASSERT_TRUE(s.start({document}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  ASSERT_TRUE(s.type_and_wait("f.", "あ"));
  ASSERT_TRUE(s.type_and_wait(keys::F(8), kit_message(8)));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

struct Planted {
  const char* what;
  const char* name;  // where the link is planted
  Steps steps;
  bool refused;      // the editor refuses to start
  bool left;         // the link stays (refused, or a name the editor no longer uses)
};

const Planted kPlanted[] = {
    {"a link at the working copy", "zodi.zdj", Steps::kStartOnly, true, true},
    {"a link at the scratch file", "zodi.tmp", Steps::kEditAndSave, false, false},
    {"a link at the log", "zodi.log", Steps::kEditAndSave, false, false},
    {"a link at the backup", "book.bak", Steps::kEditAndSave, false, false},
    {"a link at the replacement's old fixed name", "book.zdi.zodi-new", Steps::kEditAndSave, false, true},
    {"a link at zodisub.txt", "zodisub.txt", Steps::kHandover, false, false},
    {"a link at the new document of F6 >", "out.zdi", Steps::kWritePages, false, false},
    {"a link at the new document of F6 B", "out.zdi", Steps::kSplit, false, false},
    {"a link at the copy of F6 C", "out.zdi", Steps::kCopy, false, false},
    {"a link at the copy's old fixed name", "out.zdi.zodi-copy", Steps::kCopy, false, true},
};

TEST(FileSafety, APlantedLinkIsNeverWrittenThrough) {
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.what);
    TempDir elsewhere;
    std::string victim = elsewhere.file("victim");
    write_file(victim, kPrecious);
    EditorSession s;
    s.configure({"-b=1", "-l=1"});
    write_file(s.folder().file("book.zdi"), make_document("B C \r\nC D \r\n\f E F \r\n", 32, 18, 2));
    std::string planted = s.folder().file(p.name);
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_TRUE(s.start({"book.zdi"}));
    if (p.refused) {
      EXPECT_TRUE(s.wait_for(kit_message(13)));
    } else {
      ASSERT_TRUE(s.wait_for(kit_message(2)));
      switch (p.steps) {
        case Steps::kEditAndSave: edit_and_save(s); break;
        case Steps::kHandover: handover(s); break;
        case Steps::kCopy: copy_document(s); break;
        case Steps::kWritePages: page_command(s, PageCommand::kWritePages); break;
        case Steps::kSplit: page_command(s, PageCommand::kSplit); break;
        case Steps::kStartOnly: break;
      }
    }
    s.finish();
    EXPECT_EQ(read_file(victim), kPrecious);
    EXPECT_EQ(stat_of(victim).st_nlink, 1u);
    if (p.left) {
      EXPECT_TRUE(is_link(planted)) << "the link is left as it was";
    } else {
      EXPECT_FALSE(is_link(planted)) << "the link was written through, or left in place";
    }
    if (p.steps == Steps::kHandover) {
      EXPECT_EQ(read_file(planted), "handed over\r\n");
    }
  }
}

// The ownership cases: users made up by number (no account is needed to
// own a file or to run as one).
constexpr uid_t kOwner = 54321, kWriter = 54323;
constexpr gid_t kGroup = 54322;

bool root() { return geteuid() == 0; }

TEST(FileSafety, RootSavingAnotherUsersPrivateDocumentKeepsItTheirs) {
  if (!root()) GTEST_SKIP() << "needs root to give the document to another user";
  EditorSession s;
  s.configure({"-b=1"});
  std::string doc = s.folder().file("book.zdi");
  write_file(doc, kBook);
  ASSERT_EQ(chown(doc.c_str(), kOwner, kGroup), 0);
  chmod(doc.c_str(), 0600);
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  edit_and_save(s);
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(doc).substr(64, 2), "A ");
  for (const char* name : {"book.zdi", "book.bak"}) {
    struct stat st = stat_of(s.folder().file(name));
    EXPECT_EQ(st.st_uid, kOwner) << name;
    EXPECT_EQ(st.st_gid, kGroup) << name;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  EXPECT_EQ(read_file(s.folder().file("book.bak")), kBook);
  EXPECT_EQ(stat_of(s.folder().work_copy()).st_mode & 07777, 0600u) << "the working copy";
}

TEST(FileSafety, ASaveKeepsTheDocumentsHardLinks) {
  EditorSession s;
  std::string doc = s.folder().file("book.zdi"), other = s.folder().file("same-book.zdi");
  write_file(doc, kBook);
  ASSERT_EQ(link(doc.c_str(), other.c_str()), 0);
  ino_t inode = stat_of(doc).st_ino;
  type_and_save(s, "book.zdi");
  EXPECT_EQ(read_file(doc).substr(64, 2), "A ");
  EXPECT_EQ(read_file(other), read_file(doc));
  EXPECT_EQ(stat_of(doc).st_ino, inode);
}

TEST(FileSafety, AUserWritingAnotherUsersDocumentLeavesItTheirs) {
  if (!root()) GTEST_SKIP() << "needs root to act as two users";
  EditorSession s;
  chmod(s.folder().path().c_str(), 0777);
  std::string doc = s.folder().file("shared.zdi");
  write_file(doc, kBook);
  ASSERT_EQ(chown(doc.c_str(), kOwner, kGroup), 0);
  chmod(doc.c_str(), 0664);
  s.run_as(kWriter, kGroup);
  type_and_save(s, "shared.zdi");
  EXPECT_EQ(read_file(doc).substr(64, 2), "A ");
  struct stat st = stat_of(doc);
  EXPECT_EQ(st.st_uid, kOwner);
  EXPECT_EQ(st.st_gid, kGroup);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  struct stat work = stat_of(s.folder().work_copy());
  EXPECT_EQ(work.st_uid, kWriter);
  EXPECT_EQ(work.st_mode & 07777, 0664u) << "the working copy takes the document's mode";
}

}  // namespace
