// The settings written into a configuration text: each option's line in
// effect rewritten, a missing one after its switched-off example or at the
// end, every other line byte for byte (comments in Shift-JIS or UTF-8, the
// "-o=" name), the file's own line ends; and the whole text read back
// gives the settings again.
#include "editor/app/config_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/app/config_reader.h"
#include "editor/app/editor_reset.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "tests/support/temp_dir.h"

namespace {

std::string with_settings(const std::string& text) {
  static char out[CONFIG_TEXT_CAP];
  long n = config_text_with_settings(text.data(), text.size(), out, sizeof out);
  return n < 0 ? "<too large>" : std::string(out, static_cast<size_t>(n));
}

// Every written option with its value, in the order the writer appends them.
std::string all_lines(const char* end) {
  std::string s;
  for (const char* l : {"-m=20", "-p=12", "-i=0", "-d=1", "-g=1", "-b=0", "-l=0", "-s=10", "-a=25",
                        "-q=28", "-x=0", "-y=0", "-z=0", "-k=0"})
    s += std::string(l) + end;
  return s;
}

class ConfigWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_editor();
    settings.cells_per_line = 20;
    settings.lines_per_page = 12;
    settings.announce_edits = 1;
    settings.latin_letters = 1;
    settings.timeout_scale = 10;
    settings.chord_timeout = 250;
  }
};

TEST_F(ConfigWriter, OptionLinesAreRewrittenAndTheRestKept) {
  struct Case {
    const char* name;
    std::string text, want;
  } cases[] = {
      {"an empty file gets every option", "", all_lines("\n")},
      {"the line in effect is rewritten in place, the earlier one kept",
       "# comment\n-g=0\n-o= my book.zdi\n-g=0\n-d=0\n",
       "# comment\n-g=0\n-o= my book.zdi\n-g=1\n-d=1\n" + std::string("-m=20\n-p=12\n-i=0\n-b=0\n-l=0\n-s=10\n-a=25\n-q=28\n-x=0\n-y=0\n-z=0\n-k=0\n")},
      {"CR LF and Shift-JIS comments stay as they are",
       "\x90\xdd\x92\xe8\r\n -m=32\r\n -p=18\r\n",
       "\x90\xdd\x92\xe8\r\n -m=32\r\n-m=20\r\n -p=18\r\n-p=12\r\n" + all_lines("\r\n").substr(14)},
      {"a start-up measurement gives way to the value set", "-a=i+5\n-s=10\n",
       "-a=25\n-s=10\n" + std::string("-m=20\n-p=12\n-i=0\n-d=1\n-g=1\n-b=0\n-l=0\n-q=28\n-x=0\n-y=0\n-z=0\n-k=0\n")},
      {"a last line without its end gets one", "注釈", "注釈\n" + all_lines("\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(with_settings(c.text), c.want) << c.name;
}

TEST_F(ConfigWriter, TheWrittenFileIsReadBackAsTheSettings) {
  zodi_test::TempDir dir;
  ASSERT_EQ(set_text(prog_base, NAME_CAP, (dir.path() + "/zodi.").c_str()), 0);
  std::string path = dir.file("zodi.cfg");
  zodi_test::write_file(path, "\xEF\xBB\xBF設定\n -g=0\n-o=book.zdi\n");
  settings.insert_mode = 1;
  settings.index_width = 5;
  ASSERT_EQ(write_config(path.c_str()), CONFIG_WRITE_OK);
  EXPECT_FALSE(zodi_test::file_exists(path + ".zodi-new"));
  EditorSettings written = settings;
  reset_settings();
  load_config(CONFIG_FILE);
  EXPECT_EQ(settings.latin_letters, written.latin_letters);
  EXPECT_EQ(settings.announce_edits, 1);
  EXPECT_EQ(settings.insert_mode, 1);
  EXPECT_EQ(settings.index_width, 5);
  EXPECT_EQ(settings.cells_per_line, 20);
  EXPECT_EQ(settings.chord_timeout, 250);
  EXPECT_STREQ(document_name, "book.zdi");
  std::string text = zodi_test::read_file(path);
  EXPECT_EQ(text.substr(0, 10), "\xEF\xBB\xBF設定\n");  // comments stay as they were
  EXPECT_NE(text.find("\n -g=0\n-g=1\n-o=book.zdi\n"), std::string::npos) << text;
}

TEST_F(ConfigWriter, AFileThatCannotBeWrittenIsReported) {
  EXPECT_EQ(write_config("/nonexistent-folder/zodi.cfg"), CONFIG_WRITE_FAILED);
}

}  // namespace
