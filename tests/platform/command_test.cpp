// The command interpreter: COPY and DIR carried out without a shell (a name
// is only ever a name), and other command lines through $COMSPEC or
// /bin/sh with their results.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/command.h"
#include "platform/console_out.h"
#include "tests/support/temp_dir.h"

namespace {

using zodi_test::file_exists;
using zodi_test::read_file;
using zodi_test::write_file;

class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZODI_CODESET", "sjis", 1);
    unsetenv("COMSPEC");
  }
  // What fn printed through the console.
  template <typename Fn>
  std::string printed(Fn fn) {
    console_flush();
    std::string path = dir_.file("printed.txt");
    int saved = dup(1);
    FILE* f = std::fopen(path.c_str(), "wb");
    dup2(fileno(f), 1);
    fn();
    console_flush();
    dup2(saved, 1);
    close(saved);
    std::fclose(f);
    return read_file(path);
  }
  zodi_test::TempDir dir_;
};

TEST_F(Command, CopyToAFileOrIntoAFolder) {
  write_file(dir_.file("book.zdi"), "bytes\r\n");
  chmod(dir_.file("book.zdi").c_str(), 0640);
  std::string out = printed([&] {
    EXPECT_EQ(command_copy(dir_.file("book.zdi").c_str(), dir_.file("copy.zdi").c_str()), COMMAND_OK);
  });
  EXPECT_NE(out.find("1 file(s) copied"), std::string::npos);
  EXPECT_EQ(read_file(dir_.file("copy.zdi")), "bytes\r\n");
  struct stat st;
  ASSERT_EQ(stat(dir_.file("copy.zdi").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  mkdir(dir_.file("sub").c_str(), 0755);
  printed([&] {
    // Blanks around a typed destination are not part of the name.
    std::string typed = "  " + dir_.file("sub") + "  ";
    EXPECT_EQ(command_copy(dir_.file("book.zdi").c_str(), typed.c_str()), COMMAND_OK);
  });
  EXPECT_EQ(read_file(dir_.file("sub/book.zdi")), "bytes\r\n");
}

TEST_F(Command, CopyFailuresChangeNothing) {
  write_file(dir_.file("book.zdi"), "bytes");
  std::string out = printed([&] {
    EXPECT_EQ(command_copy(dir_.file("book.zdi").c_str(), dir_.file("book.zdi").c_str()), COMMAND_FAILED);
    EXPECT_EQ(command_copy(dir_.file("missing.zdi").c_str(), dir_.file("x.zdi").c_str()), COMMAND_FAILED);
    EXPECT_EQ(command_copy(dir_.file("book.zdi").c_str(), dir_.file("no/such/dir/x.zdi").c_str()),
              COMMAND_FAILED);
  });
  EXPECT_NE(out.find("0 file(s) copied"), std::string::npos);
  EXPECT_EQ(read_file(dir_.file("book.zdi")), "bytes");
  EXPECT_FALSE(file_exists(dir_.file("x.zdi")));
}

TEST_F(Command, NamesAreNeverShellText) {
  write_file(dir_.file("a b;$(touch pwned).zdi"), "bytes");
  std::string dest = dir_.file("`touch pwned2` & echo.zdi");
  printed([&] {
    EXPECT_EQ(command_copy(dir_.file("a b;$(touch pwned).zdi").c_str(), dest.c_str()), COMMAND_OK);
    EXPECT_EQ(command_dir(dir_.file("a b;$(touch pwned).zdi").c_str()), COMMAND_OK);
  });
  EXPECT_EQ(read_file(dest), "bytes");
  EXPECT_FALSE(file_exists(dir_.file("pwned")));
  EXPECT_FALSE(file_exists(dir_.file("pwned2")));
  EXPECT_FALSE(file_exists("pwned"));
}

TEST_F(Command, DirListsTheFileOrWhatAPatternMatches) {
  write_file(dir_.file("one.zdi"), "12345");
  write_file(dir_.file("two.zdi"), "12");
  write_file(dir_.file("other.txt"), "1");
  std::string one = printed([&] { EXPECT_EQ(command_dir(dir_.file("one.zdi").c_str()), COMMAND_OK); });
  EXPECT_NE(one.find("one.zdi"), std::string::npos);
  EXPECT_EQ(one.find("two.zdi"), std::string::npos);
  EXPECT_NE(one.find("1 file(s)"), std::string::npos);
  std::string all = printed([&] { EXPECT_EQ(command_dir(dir_.file("*.zdi").c_str()), COMMAND_OK); });
  EXPECT_NE(all.find("two.zdi"), std::string::npos);
  EXPECT_EQ(all.find("other.txt"), std::string::npos);
  EXPECT_NE(all.find("2 file(s)"), std::string::npos);
  // A name that holds pattern characters is still that one file.
  write_file(dir_.file("x[1].zdi"), "123");
  write_file(dir_.file("x1.zdi"), "1");
  std::string odd = printed([&] { EXPECT_EQ(command_dir(dir_.file("x[1].zdi").c_str()), COMMAND_OK); });
  EXPECT_NE(odd.find("x[1].zdi"), std::string::npos);
  EXPECT_EQ(odd.find("x1.zdi"), std::string::npos);
  std::string none = printed([&] { EXPECT_EQ(command_dir(dir_.file("none.zdi").c_str()), COMMAND_FAILED); });
  EXPECT_NE(none.find("File not found"), std::string::npos);
}

TEST_F(Command, OtherLinesRunThroughTheInterpreter) {
  std::string mark = dir_.file("ran");
  EXPECT_EQ(command_run(("echo hi > '" + mark + "'").c_str()), COMMAND_OK);
  EXPECT_EQ(read_file(mark), "hi\n");
  EXPECT_EQ(command_run("exit 3"), COMMAND_FAILED);
  EXPECT_EQ(command_run("no-such-command-of-zodi 2>/dev/null"), COMMAND_NOT_RUN);
  // COMSPEC names the interpreter.
  write_file(dir_.file("shell.sh"), "#!/bin/sh\necho \"$2\" > '" + dir_.file("via") + "'\n");
  chmod(dir_.file("shell.sh").c_str(), 0755);
  setenv("COMSPEC", dir_.file("shell.sh").c_str(), 1);
  EXPECT_EQ(command_run("the line"), COMMAND_OK);
  EXPECT_EQ(read_file(dir_.file("via")), "the line\n");
}

// A batch file is found along PATH and read by the interpreter, however its
// folder is named and whether or not it may be executed.
TEST_F(Command, ScriptsAreFoundAlongThePathAndReadByTheInterpreter) {
  std::string odd = dir_.file("it's $(touch pwned) dir");
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  std::string mark = dir_.file("ran");
  write_file(odd + "/zodi-test-script.bat", "echo \"$0\" > '" + mark + "'\n");
  const char* old_path = std::getenv("PATH");
  std::string saved = old_path ? old_path : "";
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
