// The file menu's page-range commands as a user reads them: when a name
// with "?" becomes a numbered file, the name chosen is still on the screen
// once the command has finished and the count of bytes written is shown.
#include "tests/e2e/files_session.h"

namespace {

using files_e2e::document;
using files_e2e::Session;

TEST(QaFiles, TheChosenNumberedNameStaysOnTheScreen) {
  struct Case {
    const char* key;
    std::vector<std::string> typed;
    int named;  // the message that names the new file
  } cases[] = {
      {">", {"1", "1", "VOL?"}, 103},
      {"B", {"2", "VOL?"}, 109},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Session s;
    s.put("doc.zdi", document("A \r\n\f B \r\n", 32, 18, 2));
    s.put("VOL001.zdi", "taken");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.menu());
    s.keys(c.key);
    for (const std::string& t : c.typed) {
      s.run.pump(30);
      s.line(t);
    }
    ASSERT_TRUE(s.expect(110)) << s.run.screen().text();
    s.run.pump(100);
    EXPECT_TRUE(s.run.screen().contains(zodi_test::kit_message(c.named, {"VOL002.zdi"})))
        << s.run.screen().text();
    s.keys(" ");
    ASSERT_TRUE(s.expect(2));
    s.run.pump(100);
    s.keys(zodi_test::keys::kEsc);
    s.run.pump(300);
    if (s.run.running()) s.keys(zodi_test::keys::kEsc);
    EXPECT_EQ(s.run.wait_exit(5000), 0);
  }
}

}  // namespace
