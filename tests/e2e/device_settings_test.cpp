// The settings screen, run by a user at the PC keyboard with the braille
// device on the emulated COM1: switching the device on and off, the chord
// time-out typed as expressions and measured, and a display width the link
// cannot serve.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/device_player.h"
#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

using device_e2e::cells;
using device_e2e::DevicePlayer;
using device_e2e::kWaitMs;
using device_e2e::padded;
using zodi_test::EditorFolder;
using zodi_test::PtyRunner;
using zodi_test::RunOptions;
namespace keys = zodi_test::keys;

namespace {

const std::string kLine1 = cells("ABC");
const std::string kLine2 = cells("XYZ");

class Settings : public ::testing::Test {
 protected:
  void start(const std::string& config) {
    ASSERT_TRUE(device.listening());
    doc = folder.file("book.zdi");
    ASSERT_TRUE(zodi_test::write_file(doc, zodi_test::make_document(kLine1 + "\r\n" + kLine2)));
    ASSERT_TRUE(zodi_test::write_file(folder.config(), config));
    RunOptions o = device_e2e::editor_options(folder, doc, folder.file("device.sock"));
    ASSERT_TRUE(editor.start(o));
    // Keys typed before the editor has its terminal would be lost.
    ASSERT_TRUE(printed(82));
  }

  void TearDown() override {
    if (editor.running()) {
      editor.send(keys::kEsc);
      editor.send(keys::kEsc);
      editor.wait_exit(kWaitMs);
    }
  }

  std::string msg(int n, const std::string& value = "") {
    return device_e2e::message_text(folder.file("zodi.msg"), n, value);
  }

  // Waits for message n on the screen (a message that runs past the end of
  // its row is looked for across the rows).
  ::testing::AssertionResult shows(int n, const std::string& value = "") {
    std::string text = msg(n, value);
    if (text.empty()) return ::testing::AssertionFailure() << "message " << n << " has no text";
    std::string screen;
    for (int waited = 0; waited <= kWaitMs; waited += 10) {
      screen = editor.screen().text();
      std::string joined;
      for (char c : screen)
        if (c != '\n') joined += c;
      if (joined.find(text) != std::string::npos) return ::testing::AssertionSuccess();
      editor.pump(10);
    }
    return ::testing::AssertionFailure() << "no message " << n << " [" << text << "] on\n"
                                         << screen;
  }

  // Waits for message n in what the editor printed so far (for messages a
  // later screen may already have erased).
  ::testing::AssertionResult printed(int n, const std::string& value = "") {
    std::string text = msg(n, value);
    if (!text.empty() && editor.wait_output(text, kWaitMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "message " << n << " [" << text << "] not printed";
  }

  void open_settings() {
    editor.send(keys::F(5));
    ASSERT_TRUE(shows(21));
  }

  EditorFolder folder;
  DevicePlayer device{folder.file("device.sock")};
  PtyRunner editor;
  std::string doc;
};

TEST_F(Settings, UpperRSwitchesTheDeviceOnAndLowerROff) {
  ASSERT_NO_FATAL_FAILURE(start("-z=40\n"));
  open_settings();
  editor.send(" ");
  ASSERT_TRUE(shows(67));  // summary: no device

  editor.send("R");
  ASSERT_TRUE(shows(64));
  ASSERT_TRUE(device.accept(&editor)) << "the port was not opened";
  editor.send("T");
  ASSERT_TRUE(shows(65));
  editor.send(" ");
  ASSERT_TRUE(shows(68));
  ASSERT_TRUE(shows(69));

  // Back in the edit screen the line is on the display and the device's
  // keys move through the document.
  editor.send(keys::kTab);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 0));
  device.cursor_key(DEVICE_CUR_DOWN);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine2), 0));

  open_settings();
  editor.send("R");  // already on: nothing changes
  ASSERT_TRUE(shows(64));
  editor.send("r");
  ASSERT_TRUE(shows(63));
  editor.send(" ");
  ASSERT_TRUE(shows(67));
  EXPECT_FALSE(editor.screen().contains(msg(68)));
}

TEST_F(Settings, LowerTAlwaysSwitchesKeysOffAndUpperTNeedsTheDevice) {
  ASSERT_NO_FATAL_FAILURE(start("-z=40\n"));
  open_settings();
  editor.send("T");  // the device is off: nothing
  editor.send(" ");
  ASSERT_TRUE(shows(67));
  editor.send("R");
  ASSERT_TRUE(device.accept(&editor));
  editor.send(" ");
  ASSERT_TRUE(shows(70));  // keys stay off until "T"
  editor.send("t");
  ASSERT_TRUE(shows(66));
}

TEST_F(Settings, ChordTimeoutExpressions) {
  // chord_timeout 500 stored, 50 shown (scale 10).
  ASSERT_NO_FATAL_FAILURE(start("-x=1\n-y=1\n-z=40\n-s=10\n-a=50\n"));
  ASSERT_TRUE(device.accept(&editor));
  open_settings();
  struct Step {
    std::string typed;
    int message;
    std::string value;     // shown with the message
    std::string on_device; // the number shown on the device, as cells
  };
  const Step steps[] = {
      {"+5", 19, "55", " #EE"},
      {"*2", 19, "110", " #AAJ"},
      {"50%", 19, "50", " #EJ"},  // not "%": the plain number 50
      {"", 27, "50", " #EJ"},     // an empty line keeps the value
      {"-60", 19, "0", " #J"},    // never below 0
  };
  std::string shown = "50";
  for (const Step& s : steps) {
    editor.send("A");
    ASSERT_TRUE(shows(26, shown)) << s.typed;
    editor.send(s.typed + keys::kEnter);
    ASSERT_TRUE(shows(s.message, s.value)) << s.typed;
    ASSERT_TRUE(device.wait_display_contains(&editor, cells(s.on_device))) << s.typed;
    shown = s.value;
  }
  editor.send("a");  // lower case works as well
  ASSERT_TRUE(shows(26, "0"));
  editor.send(std::string("7") + keys::kEnter);
  ASSERT_TRUE(shows(19, "7"));
  editor.send(" ");
  ASSERT_TRUE(shows(47, "7"));
}

// From cell entry, Ctrl+PgUp opens the settings at the chord time-out.
TEST_F(Settings, CellEntryOpensTheSettingsAtTheChordTimeout) {
  ASSERT_NO_FATAL_FAILURE(start("-z=40\n-a=12\n"));
  editor.send(keys::kTab);
  ASSERT_TRUE(shows(3));  // the cell entry screen's title
  editor.send(keys::kCtrlPgUp);
  ASSERT_TRUE(shows(26, "12"));
  editor.send(keys::kEnter);
  ASSERT_TRUE(shows(27, "12"));
  editor.send(keys::kTab);
  ASSERT_TRUE(shows(2));  // back in the edit screen
}

TEST_F(Settings, MeasuringTheChordTime) {
  ASSERT_NO_FATAL_FAILURE(start("-z=40\n-a=5\n"));
  open_settings();
  // A first key other than Enter switches the time-out off.
  editor.send("S");
  ASSERT_TRUE(shows(16));
  editor.send("x");
  ASSERT_TRUE(shows(19, "0"));
  editor.pump(300);  // keys typed as the measurement ends are discarded
  editor.send(" ");
  ASSERT_TRUE(shows(46));

  // Enter, then a key a little later: the polls between them are counted.
  editor.send("s");
  ASSERT_TRUE(shows(17));
  editor.send(keys::kEnter);
  editor.pump(300);
  editor.send("x");
  editor.pump(1500);  // the screen waits a second after the measurement
  editor.send(" ");
  ASSERT_TRUE(shows(47, ""));
  EXPECT_FALSE(editor.screen().contains(msg(46)));
}

TEST_F(Settings, DisplayWidthTheLinkCannotServeIsRefused) {
  ASSERT_NO_FATAL_FAILURE(start("-x=1\n-y=1\n-z=0\n"));
  ASSERT_TRUE(printed(154, "0"));
  open_settings();
  editor.send(" ");
  ASSERT_TRUE(shows(67));  // the editor runs without the device
  editor.send("R");
  ASSERT_TRUE(shows(154, "0"));
  editor.send(" ");
  ASSERT_TRUE(shows(67));
}

}  // namespace
