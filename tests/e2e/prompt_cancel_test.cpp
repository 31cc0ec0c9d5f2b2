// Prompts that Esc cancels: nothing changes and the screen says so (message
// 101); F2 at a prompt cancels it and goes to the edit screen; an empty line
// keeps its meaning (F6 M: page 1).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
namespace keys = zodi_test::keys;

// Three pages of one line each.
const std::string kBook = zodi_test::make_document("A \x0C B \x0C C ", 32, 18, 3);

void start_on_page_two(EditorSession& s) {
  zodi_test::write_file(s.folder().file("book.zdi"), kBook);
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(keys::kPgDn);
  s.type("/");
  ASSERT_TRUE(s.wait_for("P2-L1-C1"));
}

TEST(PromptCancel, EscAtGoToPageChangesNothing) {
  EditorSession s;
  start_on_page_two(s);
  s.type(keys::F(6));
  ASSERT_TRUE(s.wait_for(kit_message(6)));
  s.type("M");
  ASSERT_TRUE(s.wait_for(kit_message(128)));
  s.type("3");
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(101)));
  s.type("/");
  EXPECT_TRUE(s.wait_for("P2-L1-C1")) << "the cursor stays on page 2";
  // An empty line still goes to page 1.
  s.type(keys::F(6));
  s.type("M");
  ASSERT_TRUE(s.wait_for(kit_message(128)));
  s.type(keys::kEnter);
  s.type("/");
  EXPECT_TRUE(s.wait_for("P1-L1-C1"));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

TEST(PromptCancel, EscOrF2AtASettingsNumberKeepsIt) {
  for (const std::string& cancel : {std::string(keys::kEsc), keys::F(2)}) {
    EditorSession s;
    ASSERT_TRUE(s.start({"book.zdi"}));
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    s.type(keys::F(5));
    ASSERT_TRUE(s.wait_for(kit_message(5)));
    s.type("P");
    ASSERT_TRUE(s.wait_for(kit_message(36, {"18"})));
    s.type("9" + cancel);
    ASSERT_TRUE(s.wait_for(kit_message(101)));
    if (cancel != keys::kEsc) {
      EXPECT_TRUE(s.wait_for(kit_message(2))) << "F2 goes on to the edit screen";
      s.type(keys::F(5));
    }
    s.type(" ");
    EXPECT_TRUE(s.wait_for(kit_message(59, {"18", "32"})));
    s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), 0);
  }
}

TEST(PromptCancel, EscInTheHandOverRunsNothing) {
  EditorSession s;
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(keys::F(6));
  ASSERT_TRUE(s.wait_for(kit_message(6)));
  s.type("J");
  ASSERT_TRUE(s.wait_for(kit_message(147)));
  s.type("a line\r");
  s.type(keys::kEsc);
  EXPECT_TRUE(s.wait_for(kit_message(101)));
  EXPECT_FALSE(zodi_test::file_exists(s.folder().file("zodisub.txt")));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

}  // namespace
