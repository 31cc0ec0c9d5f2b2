// The rule tables of the corpus (tests/translate/corpus/*.tsv), one test per
// rule class: every case translated and compared cell for cell. A failing
// case prints its print, the expected braille and what came out, as cells
// and read back as kana.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/translate/braille_reading.h"
#include "tests/translate/translate_fixture.h"
#include "translate/utf8_text.h"

namespace {

using namespace translate_test;

struct Case {
  int line;
  std::string print;
  std::string expected;
};

std::vector<Case> read_table(const std::string& name) {
  std::ifstream in(std::string(ZODI_SOURCE_DIR) + "/tests/translate/corpus/" + name + ".tsv");
  std::vector<Case> cases;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    cases.push_back({n, line.substr(0, tab), line.substr(tab + 1)});
  }
  return cases;
}

BrailleLine cells_of(const std::string& unicode) {
  BrailleLine cells;
  for (char32_t c : code_points(unicode)) cells.push_back(static_cast<Cell>(c - 0x2800));
  return cells;
}

void run_table(const std::string& name) {
  std::vector<Case> cases = read_table(name);
  ASSERT_FALSE(cases.empty()) << "no cases in " << name;
  int passed = 0;
  for (const Case& c : cases) {
    std::string want = writing(c.expected);
    ASSERT_FALSE(want.empty()) << name << ".tsv:" << c.line << ": the expected writing has a character with no cells";
    std::string got = braille_of(c.print);
    if (got == want) {
      ++passed;
      continue;
    }
    ADD_FAILURE() << name << ".tsv:" << c.line << "\n  print:    " << c.print << "\n  expected: " << want << "  "
                  << read_back(cells_of(want)) << "\n  got:      " << got << "  " << read_back(cells_of(got));
  }
  std::printf("%s: %d of %zu cases\n", name.c_str(), passed, cases.size());
}

TEST(RuleTables, KanaUsage) { run_table("kana_usage"); }
TEST(RuleTables, VoicedDz) { run_table("voiced_dz"); }
TEST(RuleTables, Sounds) { run_table("sounds"); }
TEST(RuleTables, Spacing) { run_table("spacing"); }
TEST(RuleTables, Compounds) { run_table("compounds"); }
TEST(RuleTables, Numbers) { run_table("numbers"); }
TEST(RuleTables, Connector) { run_table("connector"); }
TEST(RuleTables, Latin) { run_table("latin"); }
TEST(RuleTables, Foreign) { run_table("foreign"); }
TEST(RuleTables, Marks) { run_table("marks"); }
TEST(RuleTables, Repetition) { run_table("repetition"); }

// Lines of odd print: blanks the analyser skips (a vertical tab) before a
// span kept whole, a kanji with no reading between ideographic spaces.
// Each must translate, the unread characters left out with no trace.
TEST(OddLines, TranslateWithSingleBlanks) {
  struct {
    const char* print;
    const char* writing;
  } cases[] = {
      {"東京\v\v1日", "トーキョー 1ニチ"},
      {"東京\v\vTシャツ", "トーキョー Tシャツ"},
      {"いすゞ　晗　こころ", "イスズ ココロ"},
  };
  for (const auto& c : cases) {
    BrailleLine cells;
    LineReport report;
    ASSERT_TRUE(translate_line(translator(), c.print, &cells, &report)) << c.print;
    EXPECT_EQ(unicode_braille(cells), writing(c.writing)) << c.print << "\n  " << read_back(cells);
  }
}

}  // namespace
