// Starting the editor the way a user does: a new default document, the
// help without the data files, the read-only switch, missing data files,
// and documents whose header or body is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

const std::string kEditTitle = "［編集］";

TEST(ShellStartup, NewDefaultDocumentGetsItsHeaderAtOnce) {
  EditorSession s;
  ASSERT_TRUE(s.start({}));
  // Message 2 marks the edit screen as ready. The document is read only after it appears, because
  // an earlier read could come before the editor has written the file.
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  // The default document is prog_base + "zdi", written with a fresh header
  // before any editing.
  EXPECT_EQ(read_file(s.folder().file("zodi.zdi")), make_document(""));
  // Message 80 carries the full path of the document. Message 82 is the one shown for a document
  // that may be changed; a read-only start shows 81 in its place.
  EXPECT_TRUE(s.screen().contains(kit_message(80, {s.folder().file("zodi.zdi")})));
  EXPECT_TRUE(s.screen().contains(kit_message(82)));
  s.type(keys::kEsc);
  // Nothing changed: no question, straight to the end.
  ASSERT_TRUE(s.wait_for(kit_message(0)));
  // Message 9 is the question asked on leaving when the working copy differs from the document, as
  // in BodyEndsAtTheEndMark below.
  EXPECT_FALSE(s.screen().contains(kit_message(9)));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_FALSE(zodi_test::file_exists(s.folder().file("zodi.tmp")));
  // The working copy stays for a later "." with "/T".
  EXPECT_EQ(read_file(s.folder().work_copy()), make_document(""));
}

TEST(ShellStartup, HelpWorksWithoutTheOtherDataFiles) {
  // The constructor's list names the data files the folder is left without. The catalogue zodi.msg
  // is not in it, so the help still has its texts.
  EditorSession s({"zodi.kgs", "zodi.dic", "zodikey.dic", "zodikan.dic"});
  ASSERT_TRUE(s.start({"/?"}));
  ASSERT_TRUE(s.wait_for(kit_message(92)));
  EXPECT_TRUE(s.screen().contains("F8"));  // the edit screen's keys
  // One ordinary key is enough to leave the help, and the editor then ends with status 0.
  s.type("x");
  EXPECT_EQ(s.finish(), 0);
  // The help ends before a document is opened, so neither the default document nor a working copy
  // may appear.
  EXPECT_FALSE(zodi_test::file_exists(s.folder().file("zodi.zdi")));
  EXPECT_FALSE(zodi_test::file_exists(s.folder().work_copy()));
}

TEST(ShellStartup, MissingDataFileStopsWithItsNameAndMessage13) {
  for (const char* missing : {"zodi.kgs", "zodi.dic", "zodikey.dic", "zodikan.dic"}) {
    EditorSession s({missing});
    // The document is a valid one, which leaves the missing data file as the only reason to stop.
    std::string doc = make_document("A B \r\n");
    write_file(s.folder().file("book.zdi"), doc);
    ASSERT_TRUE(s.start({"book.zdi"}));
    // Both waits come before the plain look at the screen below: once message 0 is there, the
    // reason has been printed as well.
    EXPECT_TRUE(s.wait_for(kit_message(13))) << missing;
    EXPECT_TRUE(s.wait_for(kit_message(0))) << missing;
    EXPECT_TRUE(s.screen().contains(kit_message(176, {s.folder().file(missing), "No such file or directory"})))
        << missing << s.screen().text();
    EXPECT_EQ(s.finish(), 1) << missing;
    EXPECT_EQ(read_file(s.folder().file("book.zdi")), doc) << missing;
    EXPECT_FALSE(s.screen().contains(kit_message(9))) << missing;
  }
}

TEST(ShellStartup, NoCatalogueSaysSoAndEnds) {
  EditorSession s({"zodi.msg"});
  ASSERT_TRUE(s.start({}));
  // Without the catalogue there are no numbered messages to look for, so the test waits for plain
  // words in the output.
  EXPECT_TRUE(s.run().wait_output("message catalogue"));
  EXPECT_EQ(s.finish(), 1);
}

TEST(ShellStartup, ReadOnlySwitchInEitherCase) {
  for (const char* sw : {"/R", "/r", "-R", "-r"}) {
    EditorSession s;
    write_file(s.folder().file("book.zdi"), make_document("A B \r\n"));
    // The switch stands after the document name here, so a start has to look past its first
    // argument.
    ASSERT_TRUE(s.start({"book.zdi", sw}));
    EXPECT_TRUE(s.wait_for(kit_message(81))) << sw;
    s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), 0);
  }
  // "/T" after a document name is no switch at all.
  EditorSession s;
  write_file(s.folder().file("book.zdi"), make_document("A B \r\n"));
  ASSERT_TRUE(s.start({"book.zdi", "/T"}));
  EXPECT_TRUE(s.wait_for(kit_message(82)));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

TEST(ShellStartup, RefusedHeaderOrBodyLeavesTheDocumentAsItWas) {
  struct Case {
    const char* name;
    std::string doc;
    std::string message;
  };
  // The first document has its digits after 40 characters where the second has its widths after
  // 58. Message 15 gives the refused byte as a decimal number: 97 is 'a', 0 is NUL. The NUL case
  // passes the length 4, since a string built from the bare literal would stop at the NUL.
  const Case cases[] = {
      {"short header", std::string(40, ' ') + "3218\r\nA ", kit_message(14)},
      {"letters in the widths", std::string(58, ' ') + "ab18\r\nA ", kit_message(14)},
      {"lower-case letter in the body", make_document("A a \r\n"), kit_message(15, {"97"})},
      {"NUL in the body", make_document(std::string("A \0 ", 4)), kit_message(15, {"0"})},
  };
  for (const Case& c : cases) {
    EditorSession s;
    write_file(s.folder().file("book.zdi"), c.doc);
    ASSERT_TRUE(s.start({"book.zdi"}));
    EXPECT_TRUE(s.wait_for(c.message)) << c.name;
    EXPECT_TRUE(s.wait_for(kit_message(0))) << c.name;
    EXPECT_EQ(s.finish(), 1) << c.name;
    // The whole file is compared byte for byte, so a repaired or newly written header would fail
    // too.
    EXPECT_EQ(read_file(s.folder().file("book.zdi")), c.doc) << c.name;
    EXPECT_FALSE(s.screen().contains(kit_message(9))) << c.name;
  }
}

TEST(ShellStartup, BodyEndsAtTheEndMark) {
  // The literal below is split after \x1a because a hex escape takes in every hex digit that
  // follows, and "abc" would become part of it.
  EditorSession s;
  // Everything from 0x1A on is no part of the body, even bytes it may not hold.
  write_file(s.folder().file("book.zdi"), make_document("A B \x1a" "abc"));
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
  EXPECT_EQ(read_file(s.folder().work_copy()), make_document("A B "));
  s.type(keys::kEsc);
  // The working copy differs from the document (the tail is gone): asked.
  EXPECT_TRUE(s.wait_for(kit_message(9)));
  // The second Esc answers the question, and the editor ends normally.
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

TEST(ShellStartup, UnreadableExistingDocumentIsNeverCreatedAnew) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  EditorSession s;
  std::string doc = make_document("A B \r\n");
  write_file(s.folder().file("book.zdi"), doc);
  // Mode 0200 lets the owner write but not read. An editor that took "cannot be read" for "is not
  // there" could therefore overwrite the document, which is the loss this test guards against.
  chmod(s.folder().file("book.zdi").c_str(), 0200);
  ASSERT_TRUE(s.start({"book.zdi"}));
  EXPECT_TRUE(s.wait_for(kit_message(13)));
  EXPECT_EQ(s.finish(), 1);
  // The read permission has to come back before the test can compare the contents.
  chmod(s.folder().file("book.zdi").c_str(), 0600);
  EXPECT_EQ(read_file(s.folder().file("book.zdi")), doc);
}

TEST(ShellStartup, TerminalIsRestoredAfterEndFailureAndSigterm) {
  // Compares the terminal's local and input flags with those from before the start. Modes that
  // cannot be read count as not restored.
  auto same_modes = [](const zodi_test::PtyRunner& r) {
    struct termios now;
    if (!r.terminal_modes(&now)) return false;
    const struct termios& was = r.initial_modes();
    return now.c_lflag == was.c_lflag && now.c_iflag == was.c_iflag;
  };
  {
    EditorSession s;
    ASSERT_TRUE(s.start({}));
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), 0);
    EXPECT_TRUE(same_modes(s.run())) << "after a normal end";
  }
  {
    EditorSession s({"zodi.dic"});
    ASSERT_TRUE(s.start({}));
    EXPECT_EQ(s.finish(), 1);
    EXPECT_TRUE(same_modes(s.run())) << "after a failed start";
  }
  {
    EditorSession s;
    ASSERT_TRUE(s.start({}));
    // The signal is sent only once the edit screen is up, so that it meets an editor already at
    // work on the terminal.
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    s.run().signal(SIGTERM);
    // Status 0 shows that the editor handled the signal and ended by itself; the default action of
    // SIGTERM would have killed it.
    EXPECT_EQ(s.finish(), 0);
    EXPECT_TRUE(same_modes(s.run())) << "after SIGTERM";
    // The end was orderly: the scratch file is gone.
    EXPECT_FALSE(zodi_test::file_exists(s.folder().file("zodi.tmp")));
  }
}

}  // namespace
