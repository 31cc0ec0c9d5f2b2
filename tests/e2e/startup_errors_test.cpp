// A document that cannot be opened: the screen names it and gives the
// system's reason above message 13, and the editor ends with status 1. A
// name in a folder that is not there, a folder as the document, and a
// name with Japanese characters, shown as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;

TEST(StartupErrors, TheDocumentIsNamedWithTheReasonAndTheStatusIsOne) {
  struct Case {
    const char* name;
    std::string path;       // under the editor's folder
    bool make_folder;       // the path itself is made a folder
    std::string reason;
  } cases[] = {
      {"a folder that is not there", "nowhere/book.zdi", false, "No such file or directory"},
      {"a folder as the document", "shelf", true, kit_message(178)},
      {"a Japanese name", "本棚/点字.zdi", false, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession s;
    std::string path = s.folder().file(c.path);
    if (c.make_folder) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    ASSERT_TRUE(s.start({path}));
    EXPECT_TRUE(s.wait_for(kit_message(176, {path, c.reason})));
    EXPECT_TRUE(s.wait_for(kit_message(13)));
    EXPECT_TRUE(s.wait_for(kit_message(0)));
    EXPECT_EQ(s.finish(), 1);
    EXPECT_FALSE(s.screen().contains(kit_message(9)));
  }
}

TEST(StartupErrors, ANormalEndIsStatusZero) {
  EditorSession s;
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(zodi_test::keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

}  // namespace
