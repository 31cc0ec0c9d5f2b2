// Hard links and named pipes planted at the names the editor writes (the
// links of file_safety_test are symbolic): a file hard-linked to the
// journal, the working copy, the scratch file, the log, the backup or a new
// document of F6 > is never written through that link, and a pipe nobody
// reads at any of those names never makes the editor hang. The journal and
// the working copy, which are written in place, are refused as a link or a
// pipe (message 13, naming the file); the other names are replaced or left
// alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/faults/menu_steps.h"
#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::TempDir;
using zodi_test::write_file;

const std::string kPrecious = "precious: never to be written by the editor";

enum class Planted { kHardLink, kPipe };
enum class Steps { kEditAndSave, kWritePages };

struct Case {
  const char* name;  // where it is planted
  Steps steps;
  bool refused;      // the editor does not start (message 13)
};

const Case kCases[] = {
    {"zodi.jnl", Steps::kEditAndSave, true},     {"zodi.zdj", Steps::kEditAndSave, false},
    {"zodi.tmp", Steps::kEditAndSave, false},    {"zodi.log", Steps::kEditAndSave, false},
    {"book.bak", Steps::kEditAndSave, false},    {"out.zdi", Steps::kWritePages, false},
};

TEST(PlantedFiles, AHardLinkOrAPipeIsNeverWrittenThroughAndNeverHangs) {
  for (Planted planted : {Planted::kHardLink, Planted::kPipe}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(planted == Planted::kHardLink ? "a hard link at " : "a pipe at ") + c.name);
      EditorSession s;
      s.configure({"-b=1", "-l=1"});
      write_file(s.folder().file("book.zdi"), make_document("B C \r\nC D \r\n\f E F \r\n", 32, 18, 2));
      // The other name of a hard link, in the same folder (a hard link
      // cannot leave its file system).
      const std::string victim = s.folder().file("victim");
      const std::string at = s.folder().file(c.name);
      write_file(victim, kPrecious);
      if (planted == Planted::kHardLink) {
        ASSERT_EQ(link(victim.c_str(), at.c_str()), 0);
      } else {
        ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
      }
      bool pipe_refused = planted == Planted::kPipe && (c.refused || std::string(c.name) == "zodi.zdj");
      ASSERT_TRUE(s.start({"book.zdi"}));
      if (c.refused || pipe_refused) {
        EXPECT_TRUE(s.wait_for(kit_message(13)));
      } else {
        ASSERT_TRUE(s.wait_for(kit_message(2)));
        if (c.steps == Steps::kEditAndSave) {
          menu_steps::edit_and_save(s);
        } else {
          menu_steps::page_command(s, menu_steps::PageCommand::kWritePages);
        }
      }
      int status = s.finish();
      EXPECT_NE(status, -1) << "the editor hangs";
      EXPECT_EQ(read_file(victim), kPrecious);
      if (c.refused || pipe_refused) {
        struct stat st {};
        ASSERT_EQ(lstat(at.c_str(), &st), 0);
        EXPECT_NE(status, 0);
        EXPECT_EQ(S_ISFIFO(st.st_mode), planted == Planted::kPipe) << "what was planted is left as it was";
      }
    }
  }
}

}  // namespace
