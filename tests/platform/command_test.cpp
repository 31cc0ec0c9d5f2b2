// The command interpreter: COPY and DIR carried out without a shell (a name
// is only ever a name), and other command lines through $COMSPEC or
// /bin/sh with their results.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command.h"
#include "platform/console_out.h"
#include "tests/support/temp_dir.h"

namespace {

using zodi_test::file_exists;
using zodi_test::read_file;
using zodi_test::write_file;

// Runs copy, listing and command lines against real files and a real shell, then checks both the
// returned code and what is left on disk. The helpers hand names on unchanged and leave the
// details of a call in copied_ or summary_, so a test has to read those before its next call of
// the same kind. GoogleTest builds a new fixture for each test, so the folder and both records
// start afresh, while environment variables belong to the whole process and carry over unless they
// are reset.
class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZODI_CODESET", "sjis", 1);
    // A test below points COMSPEC at a script in its own temporary folder. Left set, it would send
    // later command lines of this process to that script instead of /bin/sh.
    unsetenv("COMSPEC");
  }
  // What fn printed through the console.
  template <typename Fn>
  std::string printed(Fn fn) {
    // Text still buffered from before must go to the old output, or it would be counted as printed
    // by fn.
    console_flush();
    std::string path = dir_.file("printed.txt");
    // dup2 closes the old descriptor 1, so this duplicate is the only way back to it.
    int saved = dup(1);
    FILE* f = std::fopen(path.c_str(), "wb");
    dup2(fileno(f), 1);
    fn();
    // This flush has to come before descriptor 1 is restored; after it, fn's text would reach the
    // real output and the result would look empty.
    console_flush();
    dup2(saved, 1);
    close(saved);
    std::fclose(f);
    return read_file(path);
  }
  int copy(const std::string& from, const std::string& to) { return command_copy(from.c_str(), to.c_str(), &copied_); }
  // DIR of name: the names it gave, each followed by "/" for a folder, in
  // the order given.
  int dir(const std::string& name, std::vector<std::string>* names) {
    // Tests reuse one vector, so an empty list after a failed call shows that the callback added
    // nothing.
    names->clear();
    return command_dir(
        name.c_str(),
        [](const DirEntry* e, void* context) {
          // The lambda captures nothing; the vector reaches it as context, the same pointer that
          // is passed after it.
          static_cast<std::vector<std::string>*>(context)->push_back(std::string(e->name) + (e->is_folder ? "/" : ""));
        },
        names, &summary_);
  }
  zodi_test::TempDir dir_;
  CopyOutcome copied_;
  DirSummary summary_;
};

TEST_F(Command, CopyToAFileOrIntoAFolder) {
  write_file(dir_.file("book.zdi"), "bytes\r\n");
  // Under the common umask 022 a new file would get 0644, so finding 0640 on the copy shows that
  // the mode was carried over.
  chmod(dir_.file("book.zdi").c_str(), 0640);
  std::string out = printed([&] { EXPECT_EQ(copy(dir_.file("book.zdi"), dir_.file("copy.zdi")), COMMAND_OK); });
  EXPECT_EQ(out, "") << "the caller says what was done";
  EXPECT_EQ(std::string(copied_.destination), dir_.file("copy.zdi"));
  EXPECT_EQ(read_file(dir_.file("copy.zdi")), "bytes\r\n");
  struct stat st;
  ASSERT_EQ(stat(dir_.file("copy.zdi").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  mkdir(dir_.file("sub").c_str(), 0755);
  // Blanks around a typed destination are not part of the name.
  EXPECT_EQ(copy(dir_.file("book.zdi"), "  " + dir_.file("sub") + "  "), COMMAND_OK);
  // A folder as destination gets the source's last name part added, and the reported path is the
  // complete one, without the typed blanks.
  EXPECT_EQ(std::string(copied_.destination), dir_.file("sub") + "/book.zdi");
  EXPECT_EQ(read_file(dir_.file("sub/book.zdi")), "bytes\r\n");
}

TEST_F(Command, CopyFailuresChangeNothingAndSayWhy) {
  write_file(dir_.file("book.zdi"), "bytes");
  struct Case {
    const char* name;
    std::string from, to;
    int rc;
    int error;
  } cases[] = {
      {"onto itself", dir_.file("book.zdi"), dir_.file("book.zdi"), COMMAND_SAME_FILE, 0},
      {"a missing source", dir_.file("missing.zdi"), dir_.file("x.zdi"), COMMAND_FAILED, ENOENT},
      {"a folder that is not there", dir_.file("book.zdi"), dir_.file("no/such/dir/x.zdi"), COMMAND_FAILED, ENOENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copy(c.from, c.to), c.rc) << c.name;
    EXPECT_EQ(copied_.error, c.error) << c.name;
  }
  // Opening the destination for writing first would have emptied the source in the copy onto
  // itself.
  EXPECT_EQ(read_file(dir_.file("book.zdi")), "bytes");
  EXPECT_FALSE(file_exists(dir_.file("x.zdi")));
}

TEST_F(Command, NamesAreNeverShellText) {
  // Should a shell ever expand either name, touch would run and leave a pwned file behind.
  write_file(dir_.file("a b;$(touch pwned).zdi"), "bytes");
  std::string dest = dir_.file("`touch pwned2` & echo.zdi");
  std::vector<std::string> names;
  EXPECT_EQ(copy(dir_.file("a b;$(touch pwned).zdi"), dest), COMMAND_OK);
  EXPECT_EQ(dir(dir_.file("a b;$(touch pwned).zdi"), &names), COMMAND_OK);
  EXPECT_EQ(read_file(dest), "bytes");
  EXPECT_FALSE(file_exists(dir_.file("pwned")));
  EXPECT_FALSE(file_exists(dir_.file("pwned2")));
  // A shell would inherit this process's working directory, so a relative touch would land here
  // rather than in dir_.
  EXPECT_FALSE(file_exists("pwned"));
}

TEST_F(Command, DirListsTheFileOrWhatAPatternMatches) {
  write_file(dir_.file("one.zdi"), "12345");
  write_file(dir_.file("two.zdi"), "12");
  write_file(dir_.file("other.txt"), "1");
  std::vector<std::string> names;
  EXPECT_EQ(dir(dir_.file("one.zdi"), &names), COMMAND_OK);
  EXPECT_EQ(names, std::vector<std::string>{"one.zdi"});
  EXPECT_EQ(summary_.files, 1);
  EXPECT_EQ(summary_.bytes, 5);
  EXPECT_EQ(std::string(summary_.folder), dir_.path());
  EXPECT_EQ(dir(dir_.file("*.zdi"), &names), COMMAND_OK);
  // A folder is read in no fixed order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.zdi", "two.zdi"}));
  EXPECT_EQ(summary_.files, 2);
  // 5 bytes of one.zdi and 2 of two.zdi; other.txt does not match.
  EXPECT_EQ(summary_.bytes, 7);
  // A name that holds pattern characters is still that one file.
  write_file(dir_.file("x[1].zdi"), "123");
  // Read as a pattern, x[1].zdi matches x1.zdi and not itself, so this file would be listed if the
  // literal name were not preferred.
  write_file(dir_.file("x1.zdi"), "1");
  EXPECT_EQ(dir(dir_.file("x[1].zdi"), &names), COMMAND_OK);
  EXPECT_EQ(names, std::vector<std::string>{"x[1].zdi"});
  // A folder's names, folders marked and not counted.
  mkdir(dir_.file("sub").c_str(), 0755);
  mkdir(dir_.file("sub/inner").c_str(), 0755);
  write_file(dir_.file("sub/a.zdi"), "1234");
  EXPECT_EQ(dir(dir_.file("sub"), &names), COMMAND_OK);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.zdi", "inner/"}));
  EXPECT_EQ(summary_.files, 1);
  EXPECT_EQ(summary_.bytes, 4);
  EXPECT_EQ(dir(dir_.file("none.zdi"), &names), COMMAND_FAILED);
  EXPECT_TRUE(names.empty());
  // The previous listing left a count of 1, so a failed one must reset the summary.
  EXPECT_EQ(summary_.files, 0);
}

TEST_F(Command, OtherLinesRunThroughTheInterpreter) {
  std::string mark = dir_.file("ran");
  EXPECT_EQ(command_run(("echo hi > '" + mark + "'").c_str()), COMMAND_OK);
  EXPECT_EQ(read_file(mark), "hi\n");
  EXPECT_EQ(command_run("exit 3"), COMMAND_FAILED);
  // A POSIX shell exits with 127 for a command it cannot find, which is reported apart from a
  // command that ran and failed, as exit 3 does above.
  EXPECT_EQ(command_run("no-such-command-of-zodi 2>/dev/null"), COMMAND_NOT_RUN);
  // COMSPEC names the interpreter.
  write_file(dir_.file("shell.sh"), "#!/bin/sh\necho \"$2\" > '" + dir_.file("via") + "'\n");
  chmod(dir_.file("shell.sh").c_str(), 0755);
  setenv("COMSPEC", dir_.file("shell.sh").c_str(), 1);
  // The script stores its second argument, the one after the option. Getting "the line" back shows
  // that the text arrived as one argument, not split at the blank.
  EXPECT_EQ(command_run("the line"), COMMAND_OK);
  EXPECT_EQ(read_file(dir_.file("via")), "the line\n");
}

// A batch file is found along PATH and read by the interpreter, however its
// folder is named and whether or not it may be executed.
TEST_F(Command, ScriptsAreFoundAlongThePathAndReadByTheInterpreter) {
  // The quote, the blanks and the $( ) each break a command line that holds this path without
  // proper quoting.
  std::string odd = dir_.file("it's $(touch pwned) dir");
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  std::string mark = dir_.file("ran");
  write_file(odd + "/zodi-test-script.bat", "echo \"$0\" > '" + mark + "'\n");
  const char* old_path = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old_path ? old_path : "";
  // The search must pass a folder that does not exist and an empty entry before it reaches the
  // script. The old PATH stays at the end so that ordinary commands are still found.
  setenv("PATH", (dir_.file("nothing-here") + "::" + odd + ":" + saved).c_str(), 1);
  EXPECT_EQ(command_run_script("zodi-test-script.bat"), COMMAND_OK);
  EXPECT_NE(read_file(mark), "");
  EXPECT_FALSE(file_exists(dir_.file("pwned")));
  EXPECT_NE(command_run_script("no-such-script-of-zodi.bat 2>/dev/null"), COMMAND_OK);
  setenv("PATH", saved.c_str(), 1);
}

TEST(CommandQuote, SingleQuotesAroundAndInside) {
  struct Case {
    const char* text;
    const char* quoted;  // nullptr: does not fit in 12 bytes
  };
  // Inside single quotes a quote is written as '\'' , so it's takes 9 characters and the final
  // null, 10 of the 12 bytes. The ten digits need 10 + 2 + 1 = 13 and are refused.
  const Case cases[] = {{"a b", "'a b'"}, {"it's", "'it'\\''s'"}, {"", "''"}, {"$(x)", "'$(x)'"},
                        {"0123456789", nullptr}};
  for (const Case& c : cases) {
    char out[12];
    int rc = command_quote(out, sizeof out, c.text);
    if (c.quoted == nullptr) {
      EXPECT_EQ(rc, -1) << c.text;
    } else {
      EXPECT_EQ(rc, 0) << c.text;
      EXPECT_STREQ(out, c.quoted) << c.text;
    }
  }
}

}  // namespace
