// What the file menu leaves on the screen: a prompt goes once its line is
// in and a "press a key" line once the key is pressed, so neither stands on
// the next screen; what a command reports (the document report, COPY, DIR,
// the pattern editor's limit) is said in the catalogue's words, inside the
// work area.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
namespace keys = zodi_test::keys;

// A cell takes two characters in the document, so cells(33) is 66 characters: one cell more than a
// 32-cell line holds.
std::string cells(int n, const char* cell = "A ") {
  std::string s;
  for (int i = 0; i < n; ++i) s += cell;
  return s;
}

// The document is on disk before the editor is given its name, and message 2 marks the edit screen
// as ready for keys. A failed ASSERT here leaves only this function, with the test marked as
// failed.
void start_on(EditorSession& s, const std::string& document) {
  zodi_test::write_file(s.folder().file("book.zdi"), document);
  ASSERT_TRUE(s.start({"book.zdi"}));
  ASSERT_TRUE(s.wait_for(kit_message(2)));
}

// Keys to type and the text to wait for after them.
struct Step {
  std::string keys;
  std::string then;
};

// Each case walks through one command and stops on the screen that follows it; rows 1, 23 and 25
// are then checked for the right title and for leftovers.
TEST(FileMenuScreen, NoPromptOrKeyLineStandsOnTheNextScreen) {
  const std::string menu = kit_message(21);
  const std::string edit_title = kit_message(123);
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string title;   // the screen that follows
    std::string prompt;  // the prompt on row 23 that must be gone
  } cases[] = {
      {"F6 M", {{keys::F(6), menu}, {"M", kit_message(128)}, {"2\r", edit_title}}, edit_title, kit_message(128)},
      {"F6 V", {{keys::F(6), menu}, {"V", kit_message(160)}, {" ", menu}}, kit_message(6), ""},
      {"F6 P",
       {{keys::F(6), menu}, {"P", kit_message(117)}, {"1\r", kit_message(120)}, {" ", edit_title}},
       edit_title,
       kit_message(117)},
      {"F6 > cancelled",
       {{keys::F(6), menu}, {">", kit_message(94)}, {"-1\r", kit_message(110)}, {" ", edit_title}},
       edit_title,
       kit_message(94)},
      {"F6 C",
       {{keys::F(6), menu}, {"C", kit_message(114)}, {"copy.zdi\r", kit_message(160)}, {" ", menu}},
       kit_message(6),
       kit_message(114)},
      {"F6 J, lines below one another",
       {{keys::F(6), menu},
        {"J", kit_message(147)},
        {"one\rtwo\rthree\rfour\r\r", kit_message(160)},
        {" ", menu}},
       kit_message(6),
       kit_message(147)},
      {"F7, a document that cannot be opened",
       {{keys::F(7), kit_message(7)}, {"no/such.zdi\r", kit_message(13)}},
       edit_title,
       kit_message(7)},
  };
  for (const Case& c : cases) {
    EditorSession s;
    // The J case hands its typed lines to this script; it does nothing and succeeds, so that case
    // gets as far as its key line.
    zodi_test::write_file(s.folder().file("zodisub.bat"), "true\n");
    start_on(s, zodi_test::make_document("A \r\nB \r\n"));
    for (const Step& step : c.steps) {
      s.type(step.keys);
      // Waiting for each step's text keeps the next keys from being typed ahead of the prompt that
      // is to take them.
      ASSERT_TRUE(s.wait_for(step.then)) << c.name << " after " << step.keys;
    }
    // The awaited text can arrive before the rest of the screen is redrawn, so the output gets
    // another 200 ms before the rows are read.
    s.run().pump(200);
    // The match must be at position 0: the title has to start row 1, not merely stand somewhere in
    // it.
    EXPECT_EQ(s.screen().row(1).find(c.title), 0u) << c.name << "\n" << s.screen().text();
    // The V case asks for nothing and has an empty prompt. An empty string is found at position 0
    // of any row, which would fail this check, so it is skipped.
    if (!c.prompt.empty()) {
      EXPECT_EQ(s.screen().row(23).find(c.prompt), std::string::npos) << c.name << "\n" << s.screen().text();
    }
    EXPECT_EQ(s.screen().row(25), "") << c.name << "\n" << s.screen().text();
    s.type(keys::kEsc);
    s.run().pump(200);
    // The cases stop on different screens, so one Esc may not end the editor; the second is typed
    // only while it still runs.
    if (s.run().running()) s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), 0) << c.name;
  }
}

// The report's rows from 5 on, joined by a blank (each row's trailing blank
// is not kept by the screen model).
std::string report_rows(EditorSession& s) {
  std::string text;
  // Stops at the first empty row or after row 22. Rows "1, 2," and "3," become "1, 2, 3,", so a
  // list compares the same wherever the screen breaks it.
  for (int r = 5; r <= 22 && !s.screen().row(r).empty(); ++r) text += (text.empty() ? "" : " ") + s.screen().row(r);
  return text;
}

TEST(FileMenuScreen, TheReportSaysWhatItFoundNone) {
  std::string many;  // 60 one-line pages, each line over-long
  std::string all_pages;
  for (int i = 1; i <= 60; ++i) {
    many += cells(33) + "\r\n";
    // Built the way report_rows joins: a blank before every number but the first and none at the
    // end, "1, 2, 3," and so on to "60,".
    all_pages += (i > 1 ? " " : "") + std::to_string(i) + ",";
  }
  struct Case {
    const char* name;
    // In the first document a blank 33rd cell does not count as over-long. In the second, form
    // feeds put lines of 33 and 40 cells on pages 2 and 3, hence "2, 3,". The third has one line
    // to a page, so its 60 lines fill 60 pages.
    std::string document;
    std::string listed;  // what follows message 190
  } cases[] = {
      {"none", zodi_test::make_document("A \r\n" + cells(32) + "  \r\n"), kit_message(191)},
      {"pages 2 and 3", zodi_test::make_document("A \f " + cells(33) + "\f " + cells(40) + "\r\nC \r\n", 32, 18, 3),
       "2, 3,"},
      {"more pages than a row holds", zodi_test::make_document(many, 32, 1, 60), all_pages},
  };
  for (const Case& c : cases) {
    EditorSession s;
    start_on(s, c.document);
    ASSERT_TRUE(s.type_and_wait(keys::F(6), kit_message(21)));
    ASSERT_TRUE(s.type_and_wait("V", kit_message(160))) << c.name;
    // The whole joined text is compared, so a page too many or a number lost at a row break fails.
    EXPECT_EQ(report_rows(s), kit_message(190) + c.listed) << c.name << "\n" << s.screen().text();
    s.type(" ");
    ASSERT_TRUE(s.wait_for(kit_message(21)));
    s.type(keys::kEsc);
    EXPECT_EQ(s.finish(), 0) << c.name;
  }
}

TEST(FileMenuScreen, CopyAndDirSpeakTheCatalogue) {
  EditorSession s;
  const std::string document = zodi_test::make_document("A \r\n");
  start_on(s, document);
  struct Case {
    const char* typed;
    // The three outcomes in turn: a copy made, a document copied onto itself, and a destination
    // whose folder does not exist, where the system's own error text is the third value.
    std::string told;
  } cases[] = {
      {"copy.zdi", kit_message(192, {"book.zdi", "copy.zdi"})},
      {"book.zdi", kit_message(193, {"book.zdi"})},
      {"no/such/x.zdi", kit_message(194, {"book.zdi", "no/such/x.zdi", std::strerror(ENOENT)})},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(s.type_and_wait(keys::F(6), kit_message(21)));
    ASSERT_TRUE(s.type_and_wait("C", kit_message(114)));
    s.type(std::string(c.typed) + "\r");
    ASSERT_TRUE(s.wait_for(kit_message(160))) << c.typed;
    EXPECT_EQ(s.screen().row(24), c.told) << c.typed << "\n" << s.screen().text();
    s.type(" ");
    ASSERT_TRUE(s.wait_for(kit_message(21)));
    // Tab leaves the menu for the edit screen, where the next round's F6 is typed.
    s.type(keys::kTab);
    ASSERT_TRUE(s.wait_for(kit_message(123)));
  }
  // Read after all three rounds, so the two that failed must have left the first copy whole.
  EXPECT_EQ(zodi_test::read_file(s.folder().file("copy.zdi")), document);

  ASSERT_TRUE(s.type_and_wait(keys::F(6), kit_message(21)));
  ASSERT_TRUE(s.type_and_wait("D", kit_message(160)));
  char folder[4096];
  // The listing is compared with the resolved path, which differs from the folder's own if a
  // symbolic link leads to it. The buffer has room for PATH_MAX bytes on Linux, which realpath may
  // fill.
  ASSERT_NE(realpath(s.folder().path().c_str(), folder), nullptr);
  EXPECT_EQ(s.screen().row(4), kit_message(195, {folder})) << s.screen().text();
  std::string entry = s.screen().row(5);
  EXPECT_NE(entry.find("book.zdi"), std::string::npos) << s.screen().text();
  EXPECT_NE(entry.find(std::to_string(document.size())), std::string::npos) << s.screen().text();
  // The total is one file of the document's size, although copy.zdi from the first round lies in
  // the same folder.
  EXPECT_EQ(s.screen().row(22), kit_message(198, {"1", std::to_string(document.size())})) << s.screen().text();
  EXPECT_FALSE(s.screen().contains("file(s)")) << s.screen().text();
  s.type(" ");
  ASSERT_TRUE(s.wait_for(kit_message(21)));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

TEST(FileMenuScreen, ANoticeStaysUntilTheNextCommand) {
  EditorSession s;
  start_on(s, zodi_test::make_document("A \r\n"));
  ASSERT_TRUE(s.type_and_wait(keys::F(6), kit_message(21)));
  ASSERT_TRUE(s.type_and_wait("C", kit_message(114)));
  s.type("copy.zdi\r");
  ASSERT_TRUE(s.wait_for(kit_message(160)));
  s.type(" ");
  ASSERT_TRUE(s.wait_for(kit_message(21)));
  // The prompt is already up; the extra time would let a late clearing of row 24 show before the
  // row is read.
  s.run().pump(100);
  EXPECT_EQ(s.screen().row(24), kit_message(192, {"book.zdi", "copy.zdi"})) << "seen at the menu's prompt";
  s.type("J");
  ASSERT_TRUE(s.wait_for(kit_message(147)));
  EXPECT_EQ(s.screen().row(24), "") << "the copy's notice under the hand-over\n" << s.screen().text();
  // Message 101 is awaited between the two Esc keys, so that the second is typed only after the
  // first has been taken.
  s.type(keys::kEsc);
  ASSERT_TRUE(s.wait_for(kit_message(101)));
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

TEST(FileMenuScreen, ThePatternLimitIsTheLineWidth) {
  EditorSession s;
  start_on(s, zodi_test::make_document("A \r\n", 4, 18, 1));
  s.type(keys::F(4));
  ASSERT_TRUE(s.wait_for(kit_message(4)));
  // Each "f." types one cell. Four fit the document's 4-cell lines and the fifth brings the
  // message, which names the limit as 4.
  s.type("f.f.f.f.f.");
  ASSERT_TRUE(s.wait_for(kit_message(156, {"4"}))) << s.screen().text();
  s.type(keys::kTab);
  s.type(keys::kEsc);
  EXPECT_EQ(s.finish(), 0);
}

}  // namespace
