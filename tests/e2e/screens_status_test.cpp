// The chord time-out keys of cell entry with their readout, the way into
// the settings screen, the announcement of deletions, and the keys that
// jump to the line width on a line longer than it.
#include "tests/e2e/screens_fixture.h"

namespace {

using namespace screens_test;

TEST(ScreensStatus, PgUpAndPgDnStepTheChordTimeOut) {
  // 3000 polls shown in tens: a step is a hundredth, in whole tens.
  EditorRun ed;
  ed.start("", "-a=300\n-s=10\n");
  ed.keys(std::string("\t") + kPgDn);
  EXPECT_TRUE(ed.shows(2, "303")) << ed.screen();
  ed.keys(std::string(kPgUp) + kPgUp);
  EXPECT_TRUE(ed.shows(2, "297")) << ed.screen();
  ed.quit();
}

TEST(ScreensStatus, CtrlPgUpOpensTheSettingsAtTheChordTime) {
  EditorRun ed;
  ed.start("");
  ed.keys(std::string("\t") + kCtrlPgUp);
  ed.run.pump(300);
  ed.keys("50\r\t\t");  // the new time, Tab back to the main screen, Tab to cell entry
  ed.run.pump(300);
  ed.keys(kPgDn);       // 50 and one step of 1
  EXPECT_TRUE(ed.shows(2, "51")) << ed.screen();
  ed.quit();
}

// Whether a row below row 3 names text, within ms.
bool named_below(EditorRun& ed, const std::string& text, int ms) {
  for (int waited = 0; waited <= ms; waited += 20) {
    for (int r = 4; r <= 25; ++r) {
      if (ed.run.screen().row(r).find(text) != std::string::npos) return true;
    }
    ed.run.pump(20);
  }
  return false;
}

TEST(ScreensStatus, DeletionsAreAnnouncedWhenAsked) {
  const std::string nu = "\xe3\x81\xac";  // ぬ, the cell "M " (dots 1 3 4)
  struct Case {
    const char* name;
    std::string config;
    std::string keys;
    bool named;
  } cases[] = {
      {"Del on the main screen", "-d=1\n", std::string(kRight) + kDel, true},
      {"Del in cell entry", "-d=1\n", std::string("\t") + kRight + kDel, true},
      {"not without -d=1", "", std::string(kRight) + kDel, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun ed;
    ed.start("A M ", c.config);
    ed.keys(c.keys);
    ASSERT_TRUE(ed.line_is(kA)) << ed.screen();
    EXPECT_EQ(named_below(ed, nu, c.named ? 3000 : 300), c.named) << ed.screen();
    EXPECT_EQ(ed.save_and_quit(), "A ");
  }
}

TEST(ScreensStatus, CtrlEndGoesToTheFirstCellBeyondTheLineWidth) {
  for (const char* lead : {"", "\t"}) {
    SCOPED_TRACE(*lead ? "cell entry" : "main screen");
    EditorRun ed;
    ed.start("A A A A A A ", "", {}, 4);
    ed.keys(std::string(lead) + kCtrlEnd);
    EXPECT_TRUE(ed.at(1, 1, 5)) << ed.screen();
    ed.quit();
  }
}

}  // namespace
