// Typing and correcting braille end to end: chords on the home row, the
// completion and hold keys, overwriting and inserting, line and page breaks,
// deletions and joins, each checked against the saved document's bytes and
// row 3 of the screen.
#include "tests/e2e/screens_fixture.h"

namespace {

using namespace screens_test;

// Rows below fill these fields by position, so a new field must go at the end or each table must
// change with it. Body and saved text use two bytes for a cell.
struct EditCase {
  const char* name;
  std::string body;    // the document before
  std::string config;  // configuration lines
  std::string keys;    // typed on the main screen
  std::string saved;   // the body after saving
};

// Each case gets an editor of its own, so a cursor position, insert mode or unsaved edit can't
// leak into the next. A mismatch doesn't stop the loop: the remaining cases still run, and the
// trace tells which one differed.
void run_cases(const std::vector<EditCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.start(c.body, c.config);
    ed.keys(c.keys);
    EXPECT_EQ(ed.save_and_quit(), c.saved) << ed.screen();
  }
}

TEST(ScreensTyping, HomeRowChordsShowAndSaveTheCell) {
  EditorRun ed;
  ed.start("");
  // f is dot 1 and d is dot 2; the period closes the chord, giving the cell of dots 1 and 2, saved
  // as "B ".
  ed.keys("fd.");
  EXPECT_TRUE(ed.line_is(kI)) << ed.screen();
  EXPECT_EQ(ed.save_and_quit(), "B ");
}

// In "fd..." the first period completes the chord and the other two repeat it, hence three cells.
// A cell's second byte is a space until dots 7 and 8 come in: dot 1 with both of them saves as
// "A1".
TEST(ScreensTyping, ChordsRepetitionOverwriteAndInsert) {
  run_cases({
      {"the period repeats the last cell", "", "", "fd...", "B B B "},
      {"a dot pressed twice counts once", "", "", "ffd.", "B "},
      {"digits type dots too", "", "", "12.", "B "},
      {"dots 7 and 8 on a and the semicolon", "", "", "fa;.", "A1"},
      {"overwrite replaces the cell at the cursor", "A A A ", "", "fd.", "B A A "},
      {"insert mode inserts it", "A A A ", "-i=1\n", "fd.", "B A A A "},
      {"Ins switches to inserting", "A A ", "", kIns + std::string("fd."), "B A A "},
      {"after the last cell the cell is appended", "A A ", "", ".fj.", "A A C "},
      {"typing goes on at the cursor", "", "", "fd.fj.f.", "B C A "},
  });
}

TEST(ScreensTyping, BreaksAndBlankCells) {
  const std::string five = "A A A A A ";
  // From the first cell three Rights reach the fourth, so three cells stay before a break and the
  // blank takes or pushes aside the fourth.
  const std::string right3 = std::string(kRight) + kRight + kRight;
  // A blank cell is two spaces, which is why three spaces follow an "A" in the expected text.
  // Enter, Ctrl+J and space also complete an open chord before they act, so those cases need no
  // period.
  run_cases({
      {"Enter on cell 3 splits the line", five, "", right3 + kEnter, "A A A \r\nA A "},
      {"Ctrl+J on cell 3 splits the page", five, "", right3 + kCtrlJ, "A A A \f A A "},
      {"plus overwrites with a blank cell", five, "", right3 + "+", "A A A   A "},
      {"plus inserts a blank cell in insert mode", five, "-i=1\n", right3 + "+", "A A A   A A "},
      {"a chord then Enter in cell entry", "A A ", "", "fd\r", "B \r\nA "},
      {"a chord then Ctrl+J in cell entry", "", "", "fd\n", "B \f "},
      {"a chord then space in cell entry", "", "-i=1\n", "fd f.", "B   A "},
      {"Enter at the start of a line", "A \r\nB ", "", std::string(kDown) + kEnter, "A \r\n\r\nB "},
  });
}

// End puts the cursor on the break itself, and Del there removes both of its bytes, "\r\n" or "\f
// ". Deleting the last line leaves the break before it in place.
TEST(ScreensTyping, DeletionsAndJoins) {
  run_cases({
      {"Del on the main screen", "A B C ", "", std::string(kRight) + kDel, "A C "},
      {"minus is Del", "A B C ", "", std::string(kRight) + "-", "A C "},
      {"Del in cell entry", "A B C ", "", std::string("\t") + kRight + kDel, "A C "},
      {"Backspace deletes the cell under the cursor", "A B C ", "", std::string("\t") + kRight + kBackspace, "A C "},
      {"Ctrl+Del deletes the line", "A \r\nB \r\nC ", "", std::string(kDown) + kCtrlDel, "A \r\nC "},
      {"Ctrl+Del in cell entry on the last line", "A \r\nB ", "", std::string("\t") + kDown + kCtrlDel, "A \r\n"},
      {"Del on a line break joins", "A B \r\nC ", "", std::string(kEnd) + kDel, "A B C "},
      {"Del on a page break joins", "A \f B ", "", std::string(kEnd) + kDel, "A B "},
      {"Del on a break in cell entry joins", "A B \r\nC \r\nD ", "", std::string("\t") + kEnd + kDel, "A B C \r\nD "},
      {"Del after the last cell does nothing", "A ", "", std::string(kEnd) + kDel, "A "},
      {"Del in cell entry after the last cell does nothing", "A ", "", std::string("\t") + kEnd + kDel, "A "},
  });
}

TEST(ScreensTyping, EditsAcrossLinesInCellEntryKeepEveryLine) {
  // The line in memory, the lines before in the working copy and the lines
  // after in the scratch file come together again on every way out.
  run_cases({
      {"type on line 2, then F8", "A \r\nB \r\nC ", "", std::string("\t") + kDown + "fj.", "A \r\nC \r\nC "},
      {"type on line 3, go up, type on line 1", "A \r\nB \r\nC ", "-i=1\n",
       std::string("\t") + kDown + kDown + "f." + kUp + kUp + "fd.", "B A \r\nB \r\nA C "},
      {"a break typed in cell entry, then down", "A B \r\nC ", "",
       std::string("\t") + kRight + "\r" + kDown + "fd.", "A \r\nB \r\nB "},
  });
}

TEST(ScreensTyping, HoldKeepsTheChordOpenPastTheTimeOut) {
  // A time-out of 150 polls (about 0.15 s): without the hold the first dot
  // completes by time and shows at once.
  EditorRun plain;
  plain.start("", "-a=150\n");
  plain.keys("f");
  EXPECT_TRUE(plain.line_is(kA)) << plain.screen();
  plain.quit();

  // The same time-out as above, so the comma is the only difference between the two runs.
  EditorRun held;
  held.start("", "-a=150\n");
  held.keys("f,");
  held.run.pump(600);  // well past the time-out
  // An empty row means dot 1 is still pending and no cell has been written.
  EXPECT_EQ(held.run.screen().row(3), "") << held.screen();
  // The new dot joins the held one, and the chord then completes without a period.
  held.keys("d");
  EXPECT_TRUE(held.line_is(kI)) << held.screen();
  EXPECT_EQ(held.save_and_quit(), "B ");
}

// An edit that would make the line too long is refused whole, so the saved text equals the text
// before. 510 cells are 1020 bytes and one more would make 1022; joining the halves would give 600
// cells, 1200 bytes. Overwriting leaves the length alone and goes through.
TEST(ScreensTyping, ALineIsNeverCutWhenItWouldOutgrowTheBuffer) {
  std::string full;
  for (int i = 0; i < 510; ++i) full += "A ";
  std::string half;
  for (int i = 0; i < 300; ++i) half += "A ";
  run_cases({
      {"a cell inserted into a line of 510", full, "-i=1\n", "fd.", full},
      {"a blank inserted on the main screen", full, "-i=1\n", "+", full},
      {"overwriting in a full line still works", full, "", "fd.", "B " + full.substr(2)},
      {"a join on the main screen", half + "\r\n" + half, "", std::string(kEnd) + kDel, half + "\r\n" + half},
      {"a join in cell entry", half + "\r\n" + half, "", std::string("\t") + kEnd + kDel, half + "\r\n" + half},
  });
}

TEST(ScreensTyping, ReadOnlyChangesNothingButTheCursorMoves) {
  EditorRun ed;
  const std::string body = "A B \r\nC ";
  ed.start(body, "", {"/R"});
  ed.keys(std::string(kDel) + kEnter + "+" + kCtrlJ + kCtrlDel + "-" + "fd.");
  ed.keys(std::string("\t") + kDown + "fd." + kBackspace + kCtrlDel);
  EXPECT_TRUE(ed.at(1, 2, 1)) << ed.screen();
  EXPECT_TRUE(ed.line_is(kU)) << ed.screen();
  ed.quit();
  // The working copy is compared as well as the document, since an edit could reach the first
  // without ever being saved to the second.
  EXPECT_EQ(ed.work_body(), body);
  EXPECT_EQ(ed.body(), body);
}

}  // namespace
