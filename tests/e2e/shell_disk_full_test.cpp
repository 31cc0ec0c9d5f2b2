// A full disk while the document is written: the old document stays whole,
// the working copy keeps the work, and message 13 says that nothing was
// written. The document lies on a small filesystem of its own (tmpfs), so
// the test needs root; elsewhere it is skipped.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small filesystem needs root";
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a small filesystem here";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount(dir_.path().c_str());
  }
  int entries() {
    int n = 0;
    if (DIR* d = opendir(dir_.path().c_str())) {
      while (struct dirent* e = readdir(d)) n += e->d_name[0] != '.';
      closedir(d);
    }
    return n;
  }
  zodi_test::TempDir dir_;
  bool mounted_ = false;
};

TEST_F(SmallDisk, SaveAndEndLeaveTheOldDocumentWhole) {
  // 40,000 bytes of body: a second copy beside it does not fit in 64 KiB.
  std::string body;
  for (int i = 0; i < 1250; ++i) body += "A B C D E F G H I J K L M N O \r\n";
  std::string old = make_document(body);
  std::string doc = dir_.file("book.zdi");
  ASSERT_TRUE(write_file(doc, old));
  EditorSession s;
  ASSERT_TRUE(s.start({doc}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type("d.");  // dot 2, "1 " (っ), over the first cell
  ASSERT_TRUE(s.wait_for("っ"));
  s.type(keys::F(8));
  ASSERT_TRUE(s.wait_for(kit_message(13)));
  EXPECT_EQ(read_file(doc), old);
  EXPECT_EQ(entries(), 1);  // nothing left beside it

  // The end: Enter fails the same way and editing goes on; Esc then ends.
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.run().pump(50);
  s.type(keys::kEnter);
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.run().pump(1200);
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 1);  // the save asked for was never done
  EXPECT_EQ(read_file(doc), old);
  EXPECT_EQ(entries(), 1);
  std::string work = read_file(s.folder().work_copy());
  ASSERT_GT(work.size(), 66u);
  EXPECT_EQ(work.substr(64, 2), "1 ");
}

}  // namespace
