// The resume log: written at the end with "-l=1", read back with ".", the
// working copy kept with "." and "/T", and the read-only mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

const std::string kBook = make_document("B C \r\nD \r\n");  // い う / る

TEST(ShellLog, WrittenAtTheEndAndResumedWithDot) {
  EditorSession s;
  s.configure({"-l=1"});
  write_file(s.folder().file("book.zdi"), kBook);
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(keys::kDown);
  ASSERT_TRUE(s.wait_for("る"));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().log()), "book.zdi;70\r\n");

  // "." opens the logged document on the logged line.
  zodi_test::PtyRunner& first = s.run();
  (void)first;
  EditorSession again;
  again.configure({"-l=1"});
  write_file(again.folder().file("book.zdi"), kBook);
  write_file(again.folder().log(), "book.zdi;70\r\n");
  ASSERT_TRUE(again.start({"."}));
  ASSERT_TRUE(again.wait_for(kit_message(80, {"book.zdi"})));
  ASSERT_TRUE(again.wait_for("る"));
  EXPECT_EQ(again.screen().row(3).find("い"), std::string::npos);
  again.type(keys::kEsc);
  EXPECT_EQ(again.finish(), 0);
  EXPECT_EQ(read_file(again.folder().log()), "book.zdi;70\r\n");
}

TEST(ShellLog, SlashTKeepsTheWorkingCopy) {
  EditorSession s;
  write_file(s.folder().file("book.zdi"), kBook);
  write_file(s.folder().log(), "book.zdi;64\r\n");
  // The working copy of the earlier run holds work not yet saved.
  write_file(s.folder().work_copy(), make_document("K \r\nD \r\n"));
  ASSERT_TRUE(s.start({".", "/t"}));
  ASSERT_TRUE(s.wait_for("な"));
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(9)));
  s.type(keys::kEnter);
  ASSERT_TRUE(s.wait_for(kit_message(8)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), make_document("K \r\nD \r\n"));
}

TEST(ShellLog, DotWithoutALogOpensTheDefaultDocument) {
  EditorSession s;
  ASSERT_TRUE(s.start({".", "/T"}));
  ASSERT_TRUE(s.wait_for(kit_message(80, {s.folder().file("zodi.zdi")})));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().file("zodi.zdi")), make_document(""));
}

TEST(ShellLog, ReadOnlyMarkIsWrittenAndHonoured) {
  EditorSession s;
  s.configure({"-l=1"});
  write_file(s.folder().file("book.zdi"), kBook);
  ASSERT_TRUE(s.start({"book.zdi", "-r"}));
  ASSERT_TRUE(s.wait_for(kit_message(81)));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(read_file(s.folder().log()), "book.zdi -r;64\r\n");

  EditorSession again;
  write_file(again.folder().file("book.zdi"), kBook);
  write_file(again.folder().log(), "book.zdi -r;64\r\n");
  ASSERT_TRUE(again.start({"."}));
  ASSERT_TRUE(again.wait_for(kit_message(81)));
  again.type(keys::kEsc);
  EXPECT_EQ(again.finish(), 0);
}

TEST(ShellLog, NameMayHoldASemicolonAndTheLogItsOptions) {
  EditorSession s;
  write_file(s.folder().file("a;b.zdi"), kBook);
  // The number follows the last ";"; option lines of the log apply too.
  write_file(s.folder().log(), "a;b.zdi;70\r\n-l=1\r\n");
  ASSERT_TRUE(s.start({"."}));
  ASSERT_TRUE(s.wait_for(kit_message(80, {"a;b.zdi"})));
  ASSERT_TRUE(s.wait_for("る"));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
  // "-l=1" came from the log: the log is written again, options gone.
  EXPECT_EQ(read_file(s.folder().log()), "a;b.zdi;70\r\n");
}

TEST(ShellLog, LineWithoutPositionIsNoLog) {
  EditorSession s;
  write_file(s.folder().log(), "book.zdi\r\n");
  ASSERT_TRUE(s.start({"."}));
  ASSERT_TRUE(s.wait_for(kit_message(80, {s.folder().file("zodi.zdi")})));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

TEST(ShellLog, ALogThatCannotBeWrittenIsSaidAndEndsWithStatusOne) {
  // A folder where the log belongs: the log cannot be written.
  for (int keep_log : {1, 0}) {
    EditorSession s;
    s.configure({keep_log ? "-l=1" : "-l=0"});
    write_file(s.folder().file("book.zdi"), kBook);
    ASSERT_EQ(mkdir(s.folder().log().c_str(), 0755), 0);
    ASSERT_TRUE(s.start({"book.zdi"}));
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), keep_log ? 1 : 0) << "-l=" << keep_log;
    // Message 201 names the log and gives the reason.
    std::string told = kit_message(201, {s.folder().log(), "@"});
    told = told.substr(0, told.find('@'));
    EXPECT_EQ(s.screen().contains(told), keep_log == 1) << s.screen().text();
  }
}

}  // namespace
