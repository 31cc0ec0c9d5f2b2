// The rule tables of the corpus (tests/translate/corpus/*.tsv), one test per
// rule class: every case translated and compared cell for cell. A failing
// case prints its print, the expected braille and what came out, as cells
// and read back as kana.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// Cells to insert, delete or change to turn want into got (edit distance).
size_t cell_edits(const BrailleLine& want, const BrailleLine& got) {
  std::vector<size_t> prev(got.size() + 1), cur(got.size() + 1);
  for (size_t j = 0; j <= got.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= want.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= got.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (want[i - 1] == got[j - 1] ? 0 : 1)});
    std::swap(prev, cur);
  }
  return prev[got.size()];
}

BrailleLine cells_of(const std::string& unicode) {
  BrailleLine cells;
  for (char32_t c : code_points(unicode)) cells.push_back(static_cast<Cell>(c - 0x2800));
  return cells;
}

// How a table's failures count: a rule table must pass whole; the check
// table is an estimate on cases the rules were not tuned to, reported as a
// figure (ZODI_SHOW_CHECK=1 lists its failures).
enum class Gate { EVERY_CASE, REPORT_ONLY };

void run_table(const std::string& name, Gate gate = Gate::EVERY_CASE) {
  std::vector<Case> cases = read_table(name);
  ASSERT_FALSE(cases.empty()) << "no cases in " << name;
  bool show = gate == Gate::EVERY_CASE || std::getenv("ZODI_SHOW_CHECK");
  int passed = 0;
  size_t cells = 0, cells_right = 0;
  for (const Case& c : cases) {
    std::string want = writing(c.expected);
    ASSERT_FALSE(want.empty()) << name << ".tsv:" << c.line << ": the expected writing has a character with no cells";
    std::string got = braille_of(c.print);
    BrailleLine w = cells_of(want);
    cells += w.size();
    cells_right += w.size() - std::min(w.size(), cell_edits(w, cells_of(got)));
    if (got == want) {
      ++passed;
      continue;
    }
    std::string report = name + ".tsv:" + std::to_string(c.line) + "\n  print:    " + c.print + "\n  expected: " + want +
                         "  " + read_back(w) + "\n  got:      " + got + "  " + read_back(cells_of(got));
    if (gate == Gate::EVERY_CASE) ADD_FAILURE() << report;
    else if (show) std::printf("%s\n", report.c_str());
  }
  std::printf("%s: %d of %zu cases (%.1f %%), %.1f %% of cells\n", name.c_str(), passed, cases.size(),
              100.0 * passed / static_cast<double>(cases.size()), 100.0 * static_cast<double>(cells_right) / static_cast<double>(cells));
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
TEST(RuleTables, Readings) { run_table("readings"); }
TEST(RuleTables, Sentences) { run_table("sentences"); }
TEST(RuleTables, Check) { run_table("check", Gate::REPORT_ONLY); }

// Lines of odd print: blanks the analyser skips (a vertical tab) before a
// span kept whole, a kanji with no reading between ideographic spaces,
// combining voiced marks after their kana. Each must translate, the unread
// characters left out with no trace.
TEST(OddLines, TranslateWithSingleBlanks) {
  struct {
    const char* print;
    const char* writing;
  } cases[] = {
      {"東京\v\v1日", "トーキョー 1ニチ"},
      {"東京\v\vTシャツ", "トーキョー Tシャツ"},
      {"いすゞ　晗　こころ", "イスズ ココロ"},
      {"か\u3099っこう", "ガッコー"},
      {"ハ\u309Aン", "パン"},
  };
  for (const auto& c : cases) {
    BrailleLine cells;
    LineReport report;
    ASSERT_TRUE(translate_line(translator(), c.print, &cells, &report)) << c.print;
    EXPECT_EQ(unicode_braille(cells), writing(c.writing)) << c.print << "\n  " << read_back(cells);
  }
}

}  // namespace
