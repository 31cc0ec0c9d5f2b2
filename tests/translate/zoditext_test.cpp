// zoditext end to end, run the way a user runs it: --unicode as a filter,
// documents with their page format and layout, every failure a message and
// status 1 with the old output untouched, the user dictionary, and the
// editor opening a translated book and showing its kana.
#include <gtest/gtest.h>

#include "tests/convert/kit_run.h"
#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/translate/translate_fixture.h"
#include "translate/word_list.h"

namespace {

using kit_test::RunResult;
using translate_test::writing;

RunResult zoditext(const zodi_test::TempDir& dir, const std::vector<std::string>& args, long size_limit = 0) {
  return kit_test::run_in(dir.path(), kit_test::kit_program("zoditext"), args, {"ZODI_CODESET=utf8"}, size_limit);
}

// --unicode on a file of print.
RunResult unicode(const zodi_test::TempDir& dir, const std::string& text) {
  zodi_test::write_file(dir.file("in.txt"), text);
  return zoditext(dir, {"--unicode", "in.txt"});
}

// The CellCode text of a braille writing, as a document holds it.
std::string codes(const std::string& w) {
  BrailleLine cells;
  EXPECT_TRUE(writing_cells(w, &cells)) << w;
  std::string out;
  for (Cell c : cells) append_cell_code(c, &out);
  return out;
}

TEST(Zoditext, UnicodeIsOneLineOfCellsPerLineOfPrint) {
  zodi_test::TempDir dir;
  RunResult r = unicode(dir, "雨が降る。\n\n私は学生です。\r\n東京");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, writing("アメガ フル。") + "\n\n" + writing("ワタシワ ガクセイデス。") + "\n" + writing("トーキョー") + "\n");
  EXPECT_EQ(r.err, "");
}

TEST(Zoditext, UnicodeReadsStandardInput) {
  zodi_test::TempDir dir;
  zodi_test::write_file(dir.file("in.txt"), "本を読む。\n");
  // The runner gives the program no standard input of ours: run it through
  // a descriptor opened on the file.
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(dir.file("in.txt").c_str(), O_RDONLY);
    int out = open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    std::string prog = kit_test::kit_program("zoditext");
    execl(prog.c_str(), prog.c_str(), "--unicode", static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  EXPECT_EQ(zodi_test::read_file(dir.file("out.txt")), writing("ホンヲ ヨム。") + "\n");
}

TEST(Zoditext, ShiftJisInput) {
  zodi_test::TempDir dir;
  // 雨が降る。 in Shift-JIS.
  zodi_test::write_file(dir.file("in.txt"), "\x89\x4a\x82\xaa\x8d\x7e\x82\xe9\x81\x42\r\n");
  RunResult r = zoditext(dir, {"--unicode", "--sjis", "in.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, writing("アメガ フル。") + "\n");
}

TEST(Zoditext, ADocumentHasTheChosenFormatParagraphIndentsAndWholeWords) {
  zodi_test::TempDir dir;
  zodi_test::write_file(dir.file("in.txt"), "雨が降る。\n私は学生です。\n");
  RunResult r = zoditext(dir, {"-w", "10", "-l", "2", "in.txt", "out.zdi"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string doc = zodi_test::read_file(dir.file("out.zdi"));
  ASSERT_GE(doc.size(), 64u);
  // Three lines at two a page: two pages.
  EXPECT_EQ(doc.substr(0, 64), std::string(54, ' ') + "00021002\r\n");
  // "  アメガ フル。" is 10 cells; "  ワタシワ" then "ガクセイデス。" on a line
  // of its own, since a word never breaks across lines.
  EXPECT_EQ(doc.substr(64), "    " + codes("アメガ フル。") + "\r\n    " + codes("ワタシワ") + "\r\n" + codes("ガクセイデス。") + "\r\n");
}

TEST(Zoditext, AWordLongerThanALineIsCutWithTheContinuationSign) {
  zodi_test::TempDir dir;
  zodi_test::write_file(dir.file("in.txt"), "ジャーナリズム\n");
  RunResult r = zoditext(dir, {"-w", "5", "in.txt", "out.zdi"});
  ASSERT_EQ(r.status, 0) << r.err;
  // ジャーナリズム is eight cells: ジャ fits after the indent with the
  // continuation sign; of the next four, the last is the voiced sign of
  // ズ, so ズ moves on whole with ム.
  std::string body = zodi_test::read_file(dir.file("out.zdi")).substr(64);
  std::string cont = codes("⠤");
  std::string all = codes("ジャーナリズム");
  EXPECT_EQ(body, "    " + all.substr(0, 4) + cont + "\r\n" + all.substr(4, 6) + cont + "\r\n" + all.substr(10) + "\r\n");
}

TEST(Zoditext, FailuresAreReportedAndLeaveTheOldOutput) {
  zodi_test::TempDir dir;
  zodi_test::write_file(dir.file("old.zdi"), "old bytes");
  zodi_test::write_file(dir.file("bad.txt"), "雨が\n降\xff\xfeる\n");
  zodi_test::write_file(dir.file("good.txt"), std::string(20000, 'a') + "\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    long size_limit;
    std::string message;
  } cases[] = {
      {"missing input", {"none.txt", "old.zdi"}, 0, "none.txt cannot be read"},
      {"invalid UTF-8", {"bad.txt", "old.zdi"}, 0, "line 2, column 2: not UTF-8"},
      {"missing dictionary", {"-d", "/nonexistent", "good.txt", "old.zdi"}, 0, "unidic-mecab"},
      {"full disk", {"good.txt", "old.zdi"}, 4096, "old.zdi cannot be written; it is left as it was"},
      {"missing user dictionary", {"-u", "none.usr", "good.txt", "old.zdi"}, 0, "none.usr does not exist"},
      {"bad width", {"-w", "120", "good.txt", "old.zdi"}, 0, "-w takes a number from 4 to 99"},
      {"no output", {"good.txt"}, 0, "usage: zoditext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = zoditext(dir, c.args, c.size_limit);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(zodi_test::read_file(dir.file("old.zdi")), "old bytes");
    EXPECT_FALSE(zodi_test::file_exists(dir.file("old.zdi.zodi-new")));
  }
}

TEST(Zoditext, TheUserDictionaryComesBeforeTheAnalyser) {
  zodi_test::TempDir dir;
  zodi_test::write_file(dir.file("my.usr"), "# names of this book\n東雲\tシノノメ\n宮沢賢治  ミヤザワ ケンジ   # the author\n");
  zodi_test::write_file(dir.file("in.txt"), "東雲に宮沢賢治が来た。\n");
  RunResult r = zoditext(dir, {"--unicode", "-u", "my.usr", "in.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, writing("シノノメニ ミヤザワ ケンジガ キタ。") + "\n");
  zodi_test::write_file(dir.file("bad.usr"), "東雲\n");
  r = zoditext(dir, {"--unicode", "-u", "bad.usr", "in.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.usr:1: no braille writing"), std::string::npos) << r.err;
}

TEST(Zoditext, TheEditorOpensTheResultAndShowsItsKana) {
  zodi_test::EditorFolder folder;
  zodi_test::TempDir dir;
  zodi_test::write_file(dir.file("book.txt"), "雨が降る。\n");
  RunResult r = zoditext(dir, {"book.txt", folder.file("book.zdi")});
  ASSERT_EQ(r.status, 0) << r.err;
  zodi_test::PtyRunner run;
  zodi_test::RunOptions options;
  options.program = zodi_test::kit_program("zodi");
  options.args = {folder.file("book.zdi"), "/R"};
  options.env["ZODI_BASE"] = folder.base();
  options.cwd = folder.path();
  ASSERT_TRUE(run.start(options));
  ASSERT_TRUE(run.wait_output("\x1b[3;1H"));
  // The compact display (M) drops the blank cells: the kana as they read.
  run.send("M");
  bool shown = false;
  for (int waited = 0; waited < 5000 && !shown; waited += 20) {
    shown = run.screen().row(3).find("あめがふる。") != std::string::npos;
    if (!shown) run.pump(20);
  }
  EXPECT_TRUE(shown) << run.screen().text();
  run.send(zodi_test::keys::kEsc);
  run.pump(300);
  if (run.running()) run.send(zodi_test::keys::kEsc);
  EXPECT_EQ(run.wait_exit(10000), 0);
}

}  // namespace
