// A user who has only the braille device: reads a document line by line
// with the cursor keys and panning, routes the cursor, types cells as
// chords, breaks a line, deletes a cell, ends with the device's Esc and
// answers the end-of-editing question with the device's keys. The test plays
// the device over the emulated COM1 and checks the display at every step and
// the document on disk at the end.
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

namespace {

const std::string kLine1 = cells("ABC");
const std::string kLine2 = cells("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + cells("ZYXWVUTSRQPONMLKJIHGFEDC");
const std::string kLine3 = cells("XYZ");
const std::string kBody = kLine1 + "\r\n" + kLine2 + "\r\n" + kLine3 + "\r\n";

class DeviceUser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.listening());
    doc = folder.file("book.zdi");
    ASSERT_TRUE(zodi_test::write_file(doc, zodi_test::make_document(kBody)));
    ASSERT_TRUE(zodi_test::write_file(folder.config(), "-x=1\n-y=1\n-z=40\n-i=1\n" + options()));
    RunOptions o = device_e2e::editor_options(folder, doc, folder.file("device.sock"));
    line_options(&o);
    ASSERT_TRUE(editor.start(o));
    ASSERT_TRUE(device.accept(&editor)) << editor.screen().text();
  }

  void TearDown() override {
    if (editor.running()) editor.wait_exit(100);
  }

  // The serial line: an unpaced 16550A unless a test asks for another.
  virtual void line_options(RunOptions*) {}
  // Configuration lines beyond the device's.
  virtual std::string options() { return ""; }

  // Waits for a display other than the one shown before: a device message.
  void wait_message_instead_of(const std::string& line) {
    for (int i = 0; i < 800 && device.text() == line; ++i) {
      editor.pump(0);
      device.pump(10);
    }
    ASSERT_NE(device.text(), line);
  }

  EditorFolder folder;
  DevicePlayer device{folder.file("device.sock")};
  PtyRunner editor;
  std::string doc;
};

TEST_F(DeviceUser, ReadsTypesBreaksDeletesAndSavesWithTheDeviceAlone) {
  // Reading: the first line, then down to the long line and along it by
  // panning, down and back up.
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 0));
  device.cursor_key(DEVICE_CUR_DOWN);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine2), 0));
  device.pan(DEVICE_FN_PAN_RIGHT);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine2.substr(80)), 0));
  // A routing key over the second window's third cell: cell 43 of the line.
  device.route(3);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine2.substr(80)), 2));
  device.pan(DEVICE_FN_PAN_LEFT);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine2), 2));
  device.cursor_key(DEVICE_CUR_DOWN);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine3)));
  device.cursor_key(DEVICE_CUR_UP);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine2)));
  device.cursor_key(DEVICE_CUR_UP);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1)));

  // Routing past the end of the line puts the cursor after its last cell.
  device.route(7);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 3));

  // Two chords: C (dots 1 4) and G (dots 1 2 4 5), inserted at the end.
  device.chord("14");
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("ABCC")), 4));
  device.chord("1245");
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("ABCCG")), 5));

  // Route to the third cell and break the line there: the new line starts
  // with the cells from the cursor on.
  device.route(3);
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("ABCCG")), 2));
  device.enter();
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("CCG")), 0));

  // Delete the cell under the cursor.
  device.press(DEVICE_GROUP_COMMAND, DEVICE_CMD_DEL);
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("CG")), 0));

  // Nothing is written to the document before the end.
  EXPECT_EQ(zodi_test::read_file(doc), zodi_test::make_document(kBody));

  // End with the device's Esc: the question shows on the display; the
  // device's Enter saves.
  device.esc();
  wait_message_instead_of(padded(cells("CG")));
  device.enter();
  EXPECT_TRUE(device.wait_closed(&editor)) << editor.screen().text();
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0);

  std::string expected = cells("AB") + "\r\n" + cells("CG") + "\r\n" + kLine2 + "\r\n" + kLine3 +
                         "\r\n";
  EXPECT_EQ(zodi_test::read_file(doc), zodi_test::make_document(expected));
}

TEST_F(DeviceUser, EscAtTheQuestionKeepsTheDocument) {
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 0));
  device.route(4);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 3));
  device.chord("1");
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("ABCA")), 4));
  device.esc();
  wait_message_instead_of(padded(cells("ABCA")));
  device.esc();
  EXPECT_TRUE(device.wait_closed(&editor));
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0);
  EXPECT_EQ(zodi_test::read_file(doc), zodi_test::make_document(kBody));
}

// Any other device key at the question goes back to editing; the question
// comes again at the next end.
TEST_F(DeviceUser, OtherKeyAtTheQuestionGoesBackToEditing) {
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 0));
  device.press(DEVICE_GROUP_COMMAND, DEVICE_CMD_DEL);
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("BC")), 0));
  device.esc();
  wait_message_instead_of(padded(cells("BC")));
  device.cursor_key(DEVICE_CUR_DOWN);
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("BC"))));
  device.esc();
  wait_message_instead_of(padded(cells("BC")));
  device.enter();
  EXPECT_TRUE(device.wait_closed(&editor));
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0);
  EXPECT_EQ(zodi_test::read_file(doc),
            zodi_test::make_document(cells("BC") + "\r\n" + kLine2 + "\r\n" + kLine3 + "\r\n"));
}

// The help screen opens with the device's help key, its lines are read on
// the display, and it closes with device keys alone.
TEST_F(DeviceUser, HelpOpensAndClosesFromTheDevice) {
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 0));
  device.pan(DEVICE_FN_HELP);
  wait_message_instead_of(padded(kLine1));
  std::string help_line = device.text();
  device.cursor_key(DEVICE_CUR_RIGHT);  // ends reading the help lines
  wait_message_instead_of(help_line);   // the end of the help screen
  device.cursor_key(DEVICE_CUR_RIGHT);  // closes it
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1)));
  device.esc();  // nothing changed: no question
  EXPECT_TRUE(device.wait_closed(&editor));
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0);
}

// A line at 9600 baud into a UART without a FIFO hands the editor each key
// packet a byte at a time; every packet must still be taken whole.
class SlowLineDeviceUser : public DeviceUser {
 protected:
  void line_options(RunOptions* o) override {
    o->env.erase("ZODI_COM1_PACE");
    o->env["ZODI_UART"] = "8250";
  }
};

TEST_F(SlowLineDeviceUser, KeyPacketsThatArriveByteByByteAreTakenWhole) {
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 0));
  for (int round = 0; round < 3; ++round) {
    device.cursor_key(DEVICE_CUR_DOWN);
    ASSERT_TRUE(device.wait_display(&editor, padded(kLine2))) << "round " << round;
    device.cursor_key(DEVICE_CUR_UP);
    ASSERT_TRUE(device.wait_display(&editor, padded(kLine1))) << "round " << round;
  }
  device.route(2);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 1));
  device.chord("1245");
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("AGBC")), 2));
  device.esc();
  wait_message_instead_of(padded(cells("AGBC")));
  device.enter();
  EXPECT_TRUE(device.wait_closed(&editor));
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0);
  EXPECT_EQ(zodi_test::read_file(doc),
            zodi_test::make_document(cells("AGBC") + "\r\n" + kLine2 + "\r\n" + kLine3 + "\r\n"));
}

// With -k=1 the cells and the cursor go out in the column dot layout.
class ColumnLayoutDeviceUser : public DeviceUser {
 protected:
  std::string options() override { return "-k=1\n"; }
};

TEST_F(ColumnLayoutDeviceUser, CellsAndCursorInTheColumnLayout) {
  device.set_layout(SIM_LAYOUT_COLUMN);
  ASSERT_TRUE(device.wait_display(&editor, padded(kLine1), 0));
  EXPECT_EQ(device.display().cursor_dots, 0x88);
  EXPECT_EQ(device.display().cells[1], 0x03);  // B: dots 1 and 2
  device.chord("1245");                        // chords are DotBytes in any layout
  ASSERT_TRUE(device.wait_display(&editor, padded(cells("GABC")), 1));
  device.esc();
  wait_message_instead_of(padded(cells("GABC")));
  device.esc();
  EXPECT_TRUE(device.wait_closed(&editor));
  EXPECT_EQ(editor.wait_exit(kWaitMs), 0);
}

}  // namespace
