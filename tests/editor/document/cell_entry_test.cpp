// Cell entry over the document store, driven by scripted keys: the document
// after the screen has ended, the position model's invariants (the current
// line is the document's, the cursor within it) checked before every key,
// and the block marks.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/editor/document/scripted_keys.h"

namespace {

using namespace screens_unit;

// 54 spaces, eight digits and CR LF make 64 bytes, so the body begins at offset 64. The tests
// below count on that number when they turn a body offset into a document offset.
const std::string kHeader = std::string(54, ' ') + "00013218\r\n";

// Counts the failed checks of one run. run() sets it back to 0, and check_layout keeps only the
// code of the first failure, since later ones may just follow from it.
int invariant_failures = 0;
int first_failure = 0;

// Installed as script.on_key, so it runs in the middle of the screen's key loop. It records
// instead of asserting, and run() reports the result once the screen has returned.
void check_layout() {
  int code = cell_entry_check();
  if (code != 0 && invariant_failures++ == 0) first_failure = code;
}

// Reads the global working copy. The buffer starts out as NULs, so bytes that a short read did not
// fill show up as a difference in the caller's comparison.
std::string document_bytes() {
  std::string out(static_cast<size_t>(document_length()), '\0');
  (void)store_read(&work, 0, out.data(), document_length());
  return out;
}

class CellEntryScreen : public ::testing::Test {
 protected:
  void SetUp() override { start_state(); }
  void TearDown() override { end_state(); }

  // Runs the screen on body with the cursor at offset 64 + at, keys typed
  // until Tab (added at the end) returns to the main screen.
  // marks: the block marks to set once the document is held (-1: none).
  std::string run(const std::string& body, int at, std::vector<ScriptedKey> keys, int32_t mark_start = -1,
                  int32_t mark_end = -1) {
    // The argument at counts from the body's start, while locate_offset and the marks take offsets
    // in the whole document, header included.
    std::string doc = kHeader + body;
    EXPECT_EQ(position_load(doc.data(), static_cast<int64_t>(doc.size())), 0);
    // The marks are set after the load because their offsets refer to the document just loaded. A
    // negative mark_start skips both, whatever mark_end holds.
    if (mark_start >= 0) {
      set_block_mark(BLOCK_START, mark_start);
      set_block_mark(BLOCK_END, mark_end);
    }
    locate_offset(64 + at);
    keys.push_back({0, "\t"});
    type(keys);
    invariant_failures = 0;
    script.on_key = check_layout;
    ProgramMode = MODE_INPUT;
    cell_entry_screen();
    EXPECT_EQ(ProgramMode, MODE_EDIT);
    EXPECT_EQ(invariant_failures, 0) << "first failed check " << first_failure;
    // A cell takes two bytes, so column 3 of a line that starts at 68 is offset 74. The store's
    // cursor and the screen's own line_start and cursor_col must name the same byte when the
    // screen ends.
    EXPECT_EQ(store_cursor(&work), line_start + 2 * cursor_col) << "left at the cursor";
    EXPECT_EQ(resume_offset(), line_start + 2 * cursor_col);
    return document_bytes().substr(64);
  }
};

// An extended key arrives as a NUL followed by its scan code. The length 2 has to be given, as a
// string built from the literal alone would end at the NUL and be empty.
const std::string kRight = std::string("\0\x4d", 2), kLeft = std::string("\0\x4b", 2);
const std::string kUp = std::string("\0\x48", 2), kDown = std::string("\0\x50", 2);
const std::string kEnd = std::string("\0\x4f", 2), kDel = std::string("\0\x53", 2);
const std::string kCtrlDel = std::string("\0\x93", 2);

// In the keys "1." types "A ", "12." types "B " and "14." types "C ". Example: Enter at 2 in "A B
// \r\nC " puts CR LF at offset 66 and leaves the cursor on the new line's "B ", which "14." then
// overwrites with "C ".
TEST_F(CellEntryScreen, EditsReachTheWorkingCopyWhateverWayTheCursorTakes) {
  struct Case {
    const char* name;
    std::string body;
    int at;
    std::vector<ScriptedKey> keys;
    std::string after;
  } cases[] = {
      {"a cell over the first", "A A ", 0, {{0, "12."}}, "B A "},
      {"a cell after the last", "A ", 2, {{0, "1."}}, "A A "},
      {"a line break, then a cell on the new line", "A B \r\nC ", 2, {{0, "\r"}, {0, "14."}}, "A \r\nC \r\nC "},
      {"a page break", "A B ", 2, {{0, "\n"}}, "A \f B "},
      {"down twice, a cell, up, a cell", "A \r\nB \r\nC ", 0,
       {{0, kDown}, {0, kDown}, {0, "12."}, {0, kUp}, {0, "14."}}, "A \r\nC \r\nB "},
      {"right across the break, then a cell", "A \r\nB ", 0, {{0, kRight}, {0, kRight}, {0, "14."}}, "A \r\nC "},
      {"left across the break, then a cell", "A \r\nB ", 4, {{0, kLeft}, {0, "14."}}, "A C \r\nB "},
      {"Del joins the next line", "A \r\nB \r\nC ", 0, {{0, kEnd}, {0, kDel}}, "A B \r\nC "},
      {"Ctrl+Del takes the line, the next is current", "A \r\nB \r\nC ", 4, {{0, kCtrlDel}, {0, "12."}}, "A \r\nB "},
      {"Ctrl+Del of the last line", "A \r\nB ", 4, {{0, kCtrlDel}}, "A \r\n"},
      {"Backspace on the first cell", "A B ", 0, {{0, "\x08"}}, "B "},
      {"down on the last line stays", "A ", 0, {{0, kDown}, {0, "12."}}, "B "},
      {"an overwrite, down, an append", "A \r\nB \r\nC ", 0, {{0, "12."}, {0, kDown}, {0, "14."}},
       "B \r\nB C \r\nC "},
      // A half cell (one byte before the line end) is overwritten alone:
      // the CR after it stays.
      {"a cell over a half cell", "A D\r\nB ", 2, {{0, "12."}}, "A B \r\nB "},
      // Right on a lone CR that ends the last line: the cursor stays, and
      // the next cell goes where it stands.
      {"right on the last line's lone CR", "A B \rX!", 4, {{0, kRight}, {0, "14."}}, "A B C \rX!"},
  };
  // SetUp runs again for each case, so that a case does not start from the document, cursor and
  // mode the last one left.
  for (auto& c : cases) {
    SetUp();
    EXPECT_EQ(run(c.body, c.at, c.keys), c.after) << c.name;
  }
}

TEST_F(CellEntryScreen, InsertModeAndLineLimit) {
  settings.insert_mode = 1;
  EXPECT_EQ(run("A A ", 2, {{0, "12."}}), "A B A ");
  // A line filled to LINE_CELL_CAP takes neither an inserted cell nor a blank one, and the bytes
  // stay as they were.
  std::string full;
  for (int i = 0; i < LINE_CELL_CAP; ++i) full += "A ";
  SetUp();
  settings.insert_mode = 1;
  EXPECT_EQ(run(full + "\r\nB ", 0, {{0, "12."}, {0, " "}}), full + "\r\nB ");
  SetUp();
  // Here the limit meets a join: End and Del would merge two lines of up to 300 cells each. The
  // join must be refused whole, with the line break still in place.
  EXPECT_EQ(run(full.substr(0, 600) + "\r\n" + full.substr(0, 600), 0, {{0, kEnd}, {0, kDel}}),
            full.substr(0, 600) + "\r\n" + full.substr(0, 600));
}

TEST_F(CellEntryScreen, ReadOnlyLeavesEveryByte) {
  read_only = 1;
  const std::string body = "A \r\nB \r\nC ";
  // Moves still work while edits do nothing. The two Downs lead from line start 64 over 68 to 72,
  // which is the 64 + 8 checked below.
  EXPECT_EQ(run(body, 0, {{0, "12."}, {0, kDown}, {0, kDel}, {0, "\r"}, {0, kDown}, {0, kCtrlDel}}), body);
  EXPECT_EQ(line_start, 64 + 8);
}

TEST_F(CellEntryScreen, BlockMarksFollowTheLines) {
  // Marks on the lines "B" (68) and "C" (72).
  struct Case {
    // An expected 0 means the mark is cleared. When either marked line is deleted or stops
    // starting a line, both marks go, not just the one concerned.
    const char* name;
    int at;
    std::vector<ScriptedKey> keys;
    int32_t start, end;
  } cases[] = {
      {"a line break on line 1", 2, {{0, "\r"}}, 70, 74},
      {"a cell inserted on line 1", 0, {{0, "12."}}, 70, 74},
      {"a cell deleted on line 1", 0, {{0, kDel}}, 66, 70},
      {"line 1 joined to line 2", 2, {{0, kDel}}, 0, 0},
      {"the marked line deleted", 4, {{0, kCtrlDel}}, 0, 0},
      {"an edit after the block", 12, {{0, "12."}}, 68, 72},
  };
  for (auto& c : cases) {
    SetUp();
    // With insert mode on, a typed cell adds two bytes and moves the marks from 68 and 72 to 70
    // and 74. Overwriting would leave the length, and so the marks, unchanged.
    settings.insert_mode = 1;
    run("A \r\nB \r\nC \r\nD ", c.at, c.keys, 68, 72);
    EXPECT_EQ(block_mark(BLOCK_START), c.start) << c.name;
    EXPECT_EQ(block_mark(BLOCK_END), c.end) << c.name;
  }
}

}  // namespace

namespace {

using namespace screens_unit;

// The pattern editor: cell entry while search_entry is 1.
class PatternEditor : public ::testing::Test {
 protected:
  // The document is the header alone, with an empty body. The cells typed here go to
  // search_pattern.
  void SetUp() override {
    start_state();
    EXPECT_EQ(position_load(kHeader.data(), static_cast<int64_t>(kHeader.size())), 0);
  }
  void TearDown() override { end_state(); }
  // Unlike run() above, this adds no Tab: the keys passed in must themselves contain the one that
  // ends the entry.
  void edit(std::vector<ScriptedKey> keys) {
    type(keys);
    search_entry = 1;
    ProgramMode = MODE_INPUT;
    cell_entry_screen();
  }
};

TEST_F(PatternEditor, TheKeyThatEndsTheEntryChoosesTheSearch) {
  struct Case {
    // In the last case "B C " is typed, Home returns to column 0, and the space puts a blank over
    // "B " and drops what follows, leaving one blank cell.
    const char* name;
    std::vector<ScriptedKey> keys;
    int16_t mode;
    uint8_t ext;
    std::string pattern;
  } cases[] = {
      {"Enter searches forward", {{0, "12.14.\r"}}, MODE_SEARCH, SCAN_CTRL_DOWN, "B C "},
      {"a chord then Enter", {{0, "12\r"}}, MODE_SEARCH, SCAN_CTRL_DOWN, "B "},
      {"Down searches forward", {{0, "12."}, {0, kDown}}, MODE_SEARCH, SCAN_CTRL_DOWN, "B "},
      {"Up searches backward", {{0, "12."}, {0, kUp}}, MODE_SEARCH, SCAN_CTRL_UP, "B "},
      {"a chord ended by Up", {{0, "12"}, {0, kUp}}, MODE_SEARCH, SCAN_CTRL_UP, "B "},
      {"Tab keeps the pattern, no search", {{0, "12.\t"}}, MODE_EDIT, 0, "B "},
      {"Left at column 0 stays, no search", {{0, "12."}, {0, kLeft}, {0, kLeft}, {0, "14.\t"}}, MODE_EDIT, 0, "C "},
      {"space ends the pattern after a blank", {{0, "12.14."}, {0, std::string("\0\x47", 2)}, {0, " \t"}}, MODE_EDIT, 0, "  "},
  };
  for (auto& c : cases) {
    SetUp();
    edit(c.keys);
    EXPECT_EQ(ProgramMode, c.mode) << c.name;
    // An ext of 0 marks the cases that start no search, where ext_key is left unchecked.
    if (c.ext != 0) {
      EXPECT_EQ(ext_key, c.ext) << c.name;
    }
    // search_entry stays 1 only when a search follows; Tab clears it.
    EXPECT_EQ(search_entry, c.mode == MODE_SEARCH ? 1 : 0) << c.name;
    EXPECT_EQ(std::string(search_pattern), c.pattern) << c.name;
    EXPECT_EQ(line_buffer[0], 0) << c.name;
    TearDown();
  }
  // The loop has torn down its last case, and gtest calls TearDown once more after the body. This
  // SetUp gives that call a state to end.
  SetUp();
}

TEST_F(PatternEditor, NeverLongerThanTheLineWidthNorSixtyThreeCells) {
  struct Case {
    int16_t width;
    int typed;
    size_t cells;
  } cases[] = {{4, 6, 4}, {99, 70, 63}, {0, 70, 63}};
  // The smaller of the line width and 63 cells wins: 6 cells typed at width 4 leave 4, which is 8
  // bytes, and 70 typed at width 99 leave 63, which is 126. Width 0 sets no limit of its own, so
  // 63 holds again.
  for (auto& c : cases) {
    SetUp();
    settings.cells_per_line = c.width;
    std::string keys;
    for (int i = 0; i < c.typed; ++i) keys += "1.";
    edit({{0, keys + "\t"}});
    EXPECT_EQ(strlen(search_pattern), 2 * c.cells) << c.width;
    TearDown();
  }
  SetUp();
}

}  // namespace
