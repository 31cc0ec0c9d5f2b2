// prog_base and prog_dir from the program's path and from ZODI_BASE.
#include "platform/program_path.h"

#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ProgramPath, BaseFromExecutablePath) {
  // base is the path with the name's extension, if it has one, cut off and a "." put at the end;
  // dir is everything up to and including the last "/", or empty without one.
  struct Case {
    const char* exe;
    const char* base;
    const char* dir;
  } cases[] = {
      {"/opt/zodi/zodi", "/opt/zodi/zodi.", "/opt/zodi/"},
      {"/opt/zodi/zodi.exe", "/opt/zodi/zodi.", "/opt/zodi/"},
      {"/opt/zodi.v2/zodi", "/opt/zodi.v2/zodi.", "/opt/zodi.v2/"},  // a "." in a directory never counts
      {"/a.b/c.d/zodiemb.x.y", "/a.b/c.d/zodiemb.x.", "/a.b/c.d/"},   // the last "." of the name
      {"zodi", "zodi.", ""},
  };
  for (const Case& c : cases) {
    char base[PLATFORM_PATH_CAP], dir[PLATFORM_PATH_CAP];
    ASSERT_EQ(base_from_exe_path(c.exe, base, sizeof base), PROG_PATH_OK) << c.exe;
    EXPECT_STREQ(base, c.base);
    // Works on the base just produced, so the two functions are checked as a chain.
    ASSERT_EQ(dir_from_base(base, dir, sizeof dir), PROG_PATH_OK);
    EXPECT_STREQ(dir, c.dir);
  }
}

TEST(ProgramPath, TooLongIsRefused) {
  char small[16];
  EXPECT_EQ(base_from_exe_path("/opt/zodi/zodi", small, 15), PROG_PATH_TOO_LONG);  // needs 16 with the NUL
  EXPECT_EQ(base_from_exe_path("/opt/zodi/zodi", small, 16), PROG_PATH_OK);
  std::string long_path = "/" + std::string(PLATFORM_PATH_CAP, 'x');
  char base[PLATFORM_PATH_CAP];
  EXPECT_EQ(base_from_exe_path(long_path.c_str(), base, sizeof base), PROG_PATH_TOO_LONG);
}

TEST(ProgramPath, RunningProgramAndZodiBase) {
  // A value inherited from the environment would take the place of the executable's own path.
  unsetenv("ZODI_BASE");
  char base[PLATFORM_PATH_CAP], dir[PLATFORM_PATH_CAP];
  ASSERT_EQ(program_base(base, sizeof base), PROG_PATH_OK);
  // Depends on the test executable's name; renaming it means changing this string.
  EXPECT_EQ(std::string(base).substr(std::string(base).rfind('/') + 1), "platform_program_path_test.");
  ASSERT_EQ(program_dir(dir, sizeof dir), PROG_PATH_OK);
  // rfind with position 0 can match only at the start, so this checks that base begins with dir.
  EXPECT_EQ(std::string(base).rfind(dir, 0), 0u);

  // The variable holds a finished base, final "." included, and comes back unchanged.
  setenv("ZODI_BASE", "/tmp/my.work/zodi.", 1);
  ASSERT_EQ(program_base(base, sizeof base), PROG_PATH_OK);
  EXPECT_STREQ(base, "/tmp/my.work/zodi.");
  ASSERT_EQ(program_dir(dir, sizeof dir), PROG_PATH_OK);
  EXPECT_STREQ(dir, "/tmp/my.work/");
  // The environment belongs to the whole process, so later tests would see it.
  unsetenv("ZODI_BASE");
}

}  // namespace
