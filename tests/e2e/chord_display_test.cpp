// The chord being typed key by key shows its dots on the status row while
// it is open, and they go when the chord completes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
namespace keys = zodi_test::keys;

TEST(ChordDisplay, TheOpenChordsDotsShowOnTheStatusRow) {
  EditorSession s;
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type("f");  // dot 1: cell entry opens with the chord
  ASSERT_TRUE(s.wait_for(kit_message(187, {"1"})));
  s.type("j");  // dot 4
  ASSERT_TRUE(s.wait_for(kit_message(187, {"1 4"})));
  s.type(".");
  ASSERT_TRUE(s.wait_for("う"));  // dots 1 4
  s.run().pump(100);
  EXPECT_EQ(s.screen().row(2).find(kit_message(187, {"1 4"})), std::string::npos) << s.screen().text();
  s.type(keys::kEsc);
  s.run().pump(200);
  if (s.run().running()) s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

}  // namespace
