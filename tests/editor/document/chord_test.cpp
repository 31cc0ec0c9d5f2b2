// The chord machine of cell entry, driven by a scripted key source that
// counts keyboard polls: time-outs are measured in polls, never in time.
#include <gtest/gtest.h>

#include "tests/editor/document/scripted_keys.h"

namespace {

using namespace screens_unit;

class Chord : public ::testing::Test {
 protected:
  void SetUp() override { start_state(); }
  void TearDown() override { end_state(); }
  std::string cell() const { return std::string(entered_cell.code, entered_cell.code[0] ? 2 : 0); }
};

TEST_F(Chord, DotsThenCompletionKeyGiveOneCell) {
  struct Case {
    const char* name;
    std::vector<ScriptedKey> keys;
    std::string cell;
  } cases[] = {
      {"dots 1 2 then .", {{0, "1"}, {0, "2"}, {0, "."}}, "B "},
      {"order does not matter", {{0, "2"}, {0, "1"}, {0, "."}}, "B "},
      {"a repeated dot is ignored with the time-out off", {{0, "1"}, {0, "1"}, {0, "2"}, {0, "."}}, "B "},
      {"a pattern with no table entry gives no cell", {{0, "2"}, {0, "3"}, {0, "."}}, ""},
  };
  for (auto& c : cases) {
    SetUp();
    type(c.keys);
    EXPECT_EQ(read_cell(), '.') << c.name;
    EXPECT_EQ(cell(), c.cell) << c.name;
    EXPECT_EQ(pending_break, 0) << c.name;
  }
}

TEST_F(Chord, SpaceEnterAndCtrlJCompleteTheChordAndBecomeTheBreak) {
  for (char brk : {' ', '\r', '\n'}) {
    SetUp();
    type({{0, "1"}, {0, std::string(1, brk)}});
    EXPECT_EQ(read_cell(), 0);
    EXPECT_EQ(cell(), "A ");
    EXPECT_EQ(pending_break, brk);
  }
}

TEST_F(Chord, OtherKeysCompleteTheChordAndAreReturned) {
  type({{0, "1"}, {0, "\t"}});
  EXPECT_EQ(read_cell(), '\t');
  EXPECT_EQ(cell(), "A ");

  SetUp();
  type({{0, "1"}, {0, std::string("\0\x4b", 2)}});  // Left
  EXPECT_EQ(read_cell(), 0);
  EXPECT_EQ(cell(), "A ");
  EXPECT_EQ(ext_key, SCAN_LEFT);
}

TEST_F(Chord, PeriodRepeatsTheLastCellAndNothingAtFirst) {
  type({{0, "."}});
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(cell(), "");

  type({{0, "1"}, {0, "2"}, {0, "."}, {0, "."}, {0, "."}});
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(cell(), "B ");
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(cell(), "B ");
}

TEST_F(Chord, TimeOutCountsPollsFromTheLastNewDot) {
  // chord_start gives a head start by the chord's size: 3 dots or fewer
  // complete 70 % of chord_timeout polls after the last new dot, 4 dots 60 %.
  struct Case {
    std::vector<ScriptedKey> keys;
    long polls_after_last_dot;
    std::string cell;
  } cases[] = {
      {{{0, "1"}}, 700, "A "},
      {{{0, "1"}, {0, "2"}, {0, "3"}}, 700, "L "},
      {{{0, "1"}, {300, "2"}}, 700, "B "},  // the timer restarts at the new dot
  };
  for (auto& c : cases) {
    SetUp();
    settings.chord_timeout = 1000;
    type(c.keys);
    long before = 0;
    // Polls up to the last key: those it waited for before its last dot.
    for (auto& k : c.keys) before += k.polls_before;
    EXPECT_EQ(read_cell(), '.');
    EXPECT_EQ(cell(), c.cell);
    EXPECT_EQ(script.polls - before, c.polls_after_last_dot);
  }
}

TEST_F(Chord, ChordStartByDotCount) {
  settings.chord_timeout = 1000;
  struct Case {
    uint8_t dots;
    int32_t start;
  } cases[] = {
      {0, 300}, {D1, 300}, {D1 | D2 | D3, 300}, {D1 | D2 | D3 | D4, 400},
      {0x3E, 500}, {0xEE, 600}, {0xFF, 600},
  };
  for (auto& c : cases) EXPECT_EQ(chord_start(c.dots), c.start) << int(c.dots);
  settings.chord_timeout = 5;  // below 10: no head start
  EXPECT_EQ(chord_start(D1), 0);
}

TEST_F(Chord, DotPressedAgainCompletesAndStartsTheNextChord) {
  settings.chord_timeout = 1000;
  type({{0, "1"}, {0, "2"}, {0, "3"}, {100, "1"}});
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(cell(), "L ");
  EXPECT_LT(script.polls, 700);  // at once, not by time
  EXPECT_EQ(pending_dots, D1);
  // The kept dot starts the next chord, which completes by time.
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(cell(), "A ");
}

TEST_F(Chord, HoldKeepsTheChordOpenUntilTheNextKey) {
  settings.chord_timeout = 1000;
  // Without the hold, dot 2 arriving long after dot 1 is a second cell.
  type({{0, "1"}, {5000, "2"}});
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(cell(), "A ");

  SetUp();
  settings.chord_timeout = 1000;
  type({{0, "1"}, {0, ","}, {5000, "2"}, {0, "."}});
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(cell(), "B ");
}

TEST_F(Chord, TimeOutWithoutDotsDoesNotRepeat) {
  settings.chord_timeout = 100;
  type({{0, "1"}, {0, "."}});
  EXPECT_EQ(read_cell(), '.');
  // A key that clears the chord ("0" with no dots) and then silence: the
  // time-out completes nothing; the next key is read as usual.
  type({{0, "0"}, {500, "\t"}});
  EXPECT_EQ(read_cell(), '\t');
  EXPECT_EQ(cell(), "");
}

TEST_F(Chord, PendingDotsFromTheMainScreenStartTheFirstChord) {
  pending_dots = D1;
  type({{0, "2"}, {0, "."}});
  EXPECT_EQ(read_cell(), '.');
  EXPECT_EQ(cell(), "B ");
}

TEST_F(Chord, ModeChangeEndsTheChord) {
  type({{0, "1"}, {0, std::string("\0\x3c", 2)}});  // F2
  read_cell();
  EXPECT_EQ(ProgramMode, MODE_EDIT);
  EXPECT_EQ(cell(), "A ");
}

TEST_F(Chord, AdjustChordTimeoutSteps) {
  struct Case {
    int32_t timeout;
    int16_t scale;
    uint8_t key;
    int32_t result;
  } cases[] = {
      {3000, 10, SCAN_PGUP, 2970},  // a hundredth, in whole units of the scale
      {3000, 10, SCAN_PGDN, 3030},
      {50, 1, SCAN_PGUP, 49},       // below 100: one unit of the scale
      {50, 10, SCAN_PGDN, 60},
      {0, 1, SCAN_PGUP, 0},         // never below 0
      {INT32_MAX, 1, SCAN_PGDN, INT32_MAX},             // held at the largest, no overflow
      {INT32_MAX, 1, SCAN_PGUP, INT32_MAX - INT32_MAX / 100},
      {INT32_MAX - 5, 0, SCAN_PGDN, INT32_MAX - 4},
  };
  for (auto& c : cases) {
    settings.chord_timeout = c.timeout;
    settings.timeout_scale = c.scale;
    adjust_chord_timeout(c.key);
    EXPECT_EQ(settings.chord_timeout, c.result) << c.timeout << " " << c.scale;
  }
}

}  // namespace
