// A user opens a document of theirs that nobody may write (mode 0444): the
// editor opens it read-only, and what it leaves in the kit folder (a working
// copy with the document's permissions) must not stop the next start on
// another document. Run as a user made up by number, so it needs root (as
// CI runs); elsewhere it is skipped with a message.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

constexpr int kUser = 54331, kGroup = 54332;

TEST(ReadOnlyDocument, TheWorkingCopyItLeavesDoesNotStopTheNextStart) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  EditorSession s;
  const std::string locked = s.folder().file("locked.zdi"), other = s.folder().file("other.zdi");
  write_file(locked, make_document("B C \r\n"));
  write_file(other, make_document("D E \r\n"));
  for (const std::string& p : {s.folder().path(), locked, other}) {
    ASSERT_EQ(chown(p.c_str(), kUser, kGroup), 0) << p;
  }
  chmod(locked.c_str(), 0444);
  s.run_as(kUser, kGroup);
  ASSERT_TRUE(s.start({"locked.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(177)));  // opened read-only
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);

  // The next start, by the same user in the same folder, from a copy of the
  // program that user can reach (the build may lie below a folder only its
  // owner may enter).
  zodi_test::TempDir reachable;
  const std::string program = reachable.file("zodi");
  ASSERT_TRUE(write_file(program, read_file(zodi_test::kit_program("zodi"))));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ASSERT_EQ(chmod(reachable.path().c_str(), 0755), 0);
  zodi_test::PtyRunner again;
  zodi_test::RunOptions o;
  o.program = program;
  o.args = {"other.zdi"};
  o.env["ZODI_BASE"] = s.folder().base();
  o.cwd = s.folder().path();
  o.uid = kUser;
  o.gid = kGroup;
  ASSERT_TRUE(again.start(o));
  ASSERT_TRUE(again.wait_for(kit_message(2), 5000)) << again.screen().text();
  again.send("f.");
  ASSERT_TRUE(again.wait_for("あ", 5000));
  again.send(keys::F(8));
  ASSERT_TRUE(again.wait_for(kit_message(8), 5000));
  again.send(keys::kEsc);
  EXPECT_EQ(again.wait_exit(10000), 0);
  EXPECT_EQ(read_file(other), make_document("A E \r\n"));
  EXPECT_EQ(read_file(locked), make_document("B C \r\n"));
}

}  // namespace
