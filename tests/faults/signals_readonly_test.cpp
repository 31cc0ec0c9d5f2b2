// Stop signals and read-only places: SIGTERM and SIGHUP while a line is
// being edited restore the terminal and keep the edit in the working copy;
// a document on a read-only filesystem opens read-only, and a read-only kit
// folder gives message 13 and status 1; nothing changes. Read-only means a read-only filesystem when the test runs
// as root (root writes through file modes), else the file modes.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

const std::string kOld = make_document("B C \r\nD ");

bool same_modes(const zodi_test::PtyRunner& r) {
  struct termios now;
  if (!r.terminal_modes(&now)) return false;
  const struct termios& was = r.initial_modes();
  return now.c_lflag == was.c_lflag && now.c_iflag == was.c_iflag && now.c_oflag == was.c_oflag;
}

TEST(StopSignals, RestoreTheTerminalAndKeepTheEditInTheWorkingCopy) {
  for (int sig : {SIGTERM, SIGHUP}) {
    EditorSession s;
    write_file(s.folder().file("book.zdi"), kOld);
    ASSERT_TRUE(s.start({"book.zdi"}));
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    s.type("f.");  // dot 1 over the first cell, still in cell entry
    ASSERT_TRUE(s.wait_for("あ"));
    s.run().signal(sig);
    EXPECT_EQ(s.finish(), 0) << strsignal(sig);
    EXPECT_TRUE(same_modes(s.run())) << strsignal(sig);
    EXPECT_EQ(read_file(s.folder().file("book.zdi")), kOld) << strsignal(sig);
    EXPECT_EQ(read_file(s.folder().work_copy()), make_document("A C \r\nD ")) << strsignal(sig);
    EXPECT_FALSE(zodi_test::file_exists(s.folder().file("zodi.tmp"))) << strsignal(sig);
  }
}

// A folder made read-only for the test and writable again at its end.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& path) : path_(path) {}
  ~ReadOnlyFolder() {
    if (mounted_) umount(path_.c_str());
    else chmod(path_.c_str(), 0755);
  }
  // Keeps the folder's files; false when it cannot be made read-only.
  bool seal() {
    if (geteuid() != 0) return chmod(path_.c_str(), 0555) == 0;
    std::map<std::string, std::string> files;
    if (DIR* d = opendir(path_.c_str())) {
      while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') files[e->d_name] = read_file(path_ + "/" + e->d_name);
      }
      closedir(d);
    }
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4m") != 0) return false;
    mounted_ = true;
    for (const auto& [name, bytes] : files) {
      if (!write_file(path_ + "/" + name, bytes)) return false;
    }
    return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m") == 0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// A document that could never be saved opens read-only and says so: no edit
// is taken that would be lost.
TEST(ReadOnly, ADocumentThatCannotBeWrittenOpensReadOnly) {
  EditorSession s;
  zodi_test::TempDir shelf;
  std::string doc = shelf.file("book.zdi");
  write_file(doc, kOld);
  chmod(doc.c_str(), 0444);
  ReadOnlyFolder sealed(shelf.path());
  if (!sealed.seal()) GTEST_SKIP() << "cannot make a read-only folder here";
  ASSERT_TRUE(s.start({doc}));
  ASSERT_TRUE(s.wait_for(kit_message(177)));
  EXPECT_TRUE(s.screen().contains(kit_message(81)));
  s.type("f.");
  EXPECT_TRUE(s.wait_for(kit_message(158)));  // the edit is refused
  s.type(keys::F(8));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);  // nothing asked, nothing to write
  EXPECT_FALSE(s.screen().contains(kit_message(9)));
  EXPECT_EQ(read_file(doc), kOld);
  EXPECT_EQ(read_file(s.folder().work_copy()), kOld);
}

TEST(ReadOnly, AKitFolderThatCannotBeWrittenGivesMessage13AtStart) {
  EditorSession s;
  write_file(s.folder().file("book.zdi"), kOld);
  ReadOnlyFolder sealed(s.folder().path());
  if (!sealed.seal()) GTEST_SKIP() << "cannot make a read-only folder here";
  ASSERT_TRUE(s.start({"book.zdi"}));
  EXPECT_TRUE(s.wait_for(kit_message(13)));
  EXPECT_EQ(s.finish(), 1);
  EXPECT_TRUE(same_modes(s.run()));
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), kOld);
  EXPECT_FALSE(zodi_test::file_exists(s.folder().work_copy()));
}

}  // namespace
