// The settings screen's Z (the display's cells) and W: the settings in
// force go into zodi.cfg (the
// kit's example, its comments kept as they were), and the next start reads
// them back; a file that cannot be written is reported with its name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::read_file;
namespace keys = zodi_test::keys;

TEST(SettingsWrite, WWritesTheSettingsAndTheNextStartReadsThem) {
  EditorSession s;
  std::string example = read_file(zodi_test::kit_dir() + "/zodi.cfg");
  ASSERT_FALSE(example.empty());
  ASSERT_TRUE(zodi_test::write_file(s.folder().config(), example));
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(keys::F(5));
  ASSERT_TRUE(s.wait_for(kit_message(5)));
  s.type("G");
  ASSERT_TRUE(s.wait_for(kit_message(138)));
  s.type("D");
  ASSERT_TRUE(s.wait_for(kit_message(32)));
  s.type("Z");
  ASSERT_TRUE(s.wait_for(kit_message(182, {"0"})));
  s.type("200\r");  // wider than any display: kept
  ASSERT_TRUE(s.wait_for(kit_message(183, {"0"})));
  s.type("Z40\r");
  ASSERT_TRUE(s.wait_for(kit_message(183, {"40"})));
  s.type("W");
  ASSERT_TRUE(s.wait_for(kit_message(179, {s.folder().config()})));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);

  std::string written = read_file(s.folder().config());
  EXPECT_NE(written.find("\n-g=1\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n-d=1\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n-z=40\n"), std::string::npos) << written;
  EXPECT_EQ(written.substr(0, example.find("\n -m=")), example.substr(0, example.find("\n -m=")));

  EditorSession again;
  ASSERT_TRUE(zodi_test::write_file(again.folder().config(), written));
  ASSERT_TRUE(again.start({"book.zdi"}));
  ASSERT_TRUE(again.wait_for(kit_message(2)));
  again.type(keys::F(5));
  again.type(" ");
  EXPECT_TRUE(again.wait_for(kit_message(142)));  // the letter rules on
  EXPECT_TRUE(again.wait_for(kit_message(57)));   // deletions announced
  again.type(keys::kEsc);
  EXPECT_EQ(again.finish(), 0);
}

TEST(SettingsWrite, AConfigurationThatCannotBeWrittenIsNamed) {
  EditorSession s;
  // A folder in the configuration's place: it cannot be replaced.
  ASSERT_EQ(mkdir(s.folder().config().c_str(), 0755), 0);
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  s.type(keys::F(5));
  ASSERT_TRUE(s.wait_for(kit_message(5)));
  s.type("w");
  EXPECT_TRUE(s.wait_for(kit_message(180, {s.folder().config(), "Is a directory"})));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

}  // namespace
