// Two editors started on one kit: the second finds the working copy locked,
// shows message 13 and ends without touching the first one's files.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// Starts another editor on the kit folder of session s.
bool start_on_kit(zodi_test::PtyRunner& run, EditorSession& s, const std::vector<std::string>& args) {
  zodi_test::RunOptions o;
  o.program = zodi_test::kit_program("zodi");
  o.args = args;
  o.env["ZODI_BASE"] = s.folder().base();
  o.cwd = s.folder().path();
  return run.start(o);
}

TEST(TwoEditors, TheSecondOnTheSameKitEndsWithoutTouchingAnything) {
  EditorSession first;
  std::string doc = first.folder().file("book.zdi");
  std::string other = first.folder().file("other.zdi");
  ASSERT_TRUE(write_file(doc, make_document("A B C \r\n")));
  ASSERT_TRUE(write_file(other, make_document("X Y Z \r\n")));
  first.configure({"-l=1"});
  ASSERT_TRUE(first.start({doc}));
  ASSERT_TRUE(first.wait_for(kit_message(2)));
  first.type("d.");  // an unsaved edit in the working copy
  ASSERT_TRUE(first.wait_for("っ"));
  std::string work = read_file(first.folder().work_copy());
  std::string fresh = first.folder().file("fresh.zdi");

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{other}, {fresh}, {".", "/T"}}) {
    zodi_test::PtyRunner second;
    ASSERT_TRUE(start_on_kit(second, first, args));
    EXPECT_TRUE(second.wait_for(kit_message(13))) << args[0];
    EXPECT_EQ(second.wait_exit(5000), 1);  // it could not start
    EXPECT_EQ(read_file(first.folder().work_copy()), work) << args[0];
    EXPECT_EQ(read_file(other), make_document("X Y Z \r\n"));
    EXPECT_FALSE(zodi_test::file_exists(fresh));  // not created
    EXPECT_FALSE(zodi_test::file_exists(first.folder().log()));
    EXPECT_TRUE(zodi_test::file_exists(first.folder().file("zodi.tmp")));
  }

  // The first goes on as if nothing happened and saves its edit.
  first.type(keys::F(8));
  ASSERT_TRUE(first.wait_for(kit_message(8)));
  first.type(keys::kEsc);
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(read_file(doc).substr(64, 2), "1 ");

  // Once it has ended, the kit starts again.
  zodi_test::PtyRunner again;
  ASSERT_TRUE(start_on_kit(again, first, {doc}));
  EXPECT_TRUE(again.wait_for(kit_message(2)));
  again.send(keys::kEsc);
  EXPECT_EQ(again.wait_exit(5000), 0);
}

}  // namespace

namespace {

// The lock opens the working copy without changing it; resuming a working
// copy that is not there still fails and leaves none behind.
TEST(TwoEditors, ResumingAMissingWorkingCopyFailsAndCreatesNone) {
  EditorSession s;
  std::string doc = s.folder().file("book.zdi");
  ASSERT_TRUE(write_file(doc, make_document("A B C \r\n")));
  ASSERT_TRUE(write_file(s.folder().log(), doc + ";64\r\n"));
  ASSERT_TRUE(s.start({".", "/T"}));
  EXPECT_TRUE(s.wait_for(kit_message(13)));
  EXPECT_EQ(s.finish(), 1);
  EXPECT_FALSE(zodi_test::file_exists(s.folder().work_copy()));
  EXPECT_EQ(read_file(doc), make_document("A B C \r\n"));
}

}  // namespace
