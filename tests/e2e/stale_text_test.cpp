// Texts that belong to one screen do not stay on the next: the position
// report of the edit screen is gone once another screen's title is shown.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
namespace keys = zodi_test::keys;

TEST(StaleText, ThePositionReportGoesWithItsScreen) {
  for (const std::string& screen_key : {keys::F(5), keys::F(6), keys::F(3)}) {
    EditorSession s;
    zodi_test::write_file(s.folder().file("book.zdi"), zodi_test::make_document("A B \r\n"));
    ASSERT_TRUE(s.start({"book.zdi"}));
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    s.type("/");
    ASSERT_TRUE(s.wait_for("P1-L1-C1"));
    s.type(screen_key);
    s.run().pump(300);
    EXPECT_EQ(s.screen().row(2).find("P1-L1-C1"), std::string::npos) << s.screen().text();
    s.type(keys::kEsc);
    s.run().pump(200);
    if (s.run().running()) s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), 0);
  }
}

TEST(StaleText, ASettingsPromptGoesOnceItsLineIsIn) {
  EditorSession s;
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(keys::F(5));
  ASSERT_TRUE(s.wait_for(kit_message(5)));
  s.type("P");
  ASSERT_TRUE(s.wait_for(kit_message(36, {"18"})));
  s.type("20\r");
  ASSERT_TRUE(s.wait_for(kit_message(37, {"20"})));
  EXPECT_EQ(s.screen().row(23), "") << s.screen().text();
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

}  // namespace
