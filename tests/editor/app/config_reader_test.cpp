// The configuration reader: option lines and their order, numbers as they
// are read, the two passes around the device rules, the log read as an
// option file, and the chord time calculator and measurer.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "editor/app/config_reader.h"
#include "editor/app/editor_reset.h"
#include "editor/display/messages.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "tests/support/temp_dir.h"

namespace {

// Keys for the reads that do not go to a terminal: each key arrives after
// a number of keyboard-status polls (until then the keyboard reports none).
struct Scripted {
  int code;
  int polls_before;
};
std::deque<Scripted> script;
int scripted_key() {
  if (script.empty()) return 27;
  int k = script.front().code;
  script.pop_front();
  return k;
}
int scripted_waiting() {
  if (script.empty()) return 1;
  if (script.front().polls_before > 0) {
    --script.front().polls_before;
    return 0;
  }
  return 1;
}
int scripted_line(char* out, int cap) {
  if (cap > 0) out[0] = '\0';
  return -1;
}
int scripted_ended() { return script.empty(); }
const KeySource scripted = {scripted_key, scripted_waiting, scripted_line, scripted_ended};

class Configuration : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_editor();
    script.clear();
    set_key_source(&scripted);
    ASSERT_EQ(set_text(prog_base, NAME_CAP, (dir_.path() + "/zodi.").c_str()), 0);
  }
  void TearDown() override { set_key_source(nullptr); }
  void write_cfg(const std::string& text) { zodi_test::write_file(dir_.file("zodi.cfg"), text); }
  zodi_test::TempDir dir_;
};

TEST_F(Configuration, DefaultsBeforeAnyFile) {
  EXPECT_EQ(settings.cells_per_line, 32);
  EXPECT_EQ(settings.lines_per_page, 18);
  EXPECT_EQ(settings.index_width, 28);
  EXPECT_EQ(settings.timeout_scale, 1);
  EXPECT_EQ(settings.show_text, 1);
  EXPECT_EQ(settings.kanji_lookup, 1);
  EXPECT_EQ(settings.chord_timeout, 0);
  EXPECT_EQ(settings.device_on, 0);
  load_config(CONFIG_FILE);  // no file: nothing changes
  EXPECT_EQ(settings.cells_per_line, 32);
}

TEST_F(Configuration, ReadDecimalAsOptionValuesAreRead) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"12", 12}, {"  \t7x", 7}, {"+5", 5}, {"-3", -3}, {"", 0}, {"abc", 0},
      {"- 4", 0}, {"0012", 12}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(read_decimal(c.text), c.value) << c.text;
}

TEST_F(Configuration, OptionLinesAreMatchedWithCaseAtTheLineStart) {
  struct Case {
    const char* line;
    int applied;
  } cases[] = {
      {"-b=1", 1}, {"-B=1", 0}, {" -b=1", 0}, {"comment -b=1", 0}, {"-b", 0}, {"-a=5", 0},
  };
  for (const Case& c : cases) {
    reset_settings();
    EXPECT_EQ(apply_option(c.line), c.applied) << c.line;
    EXPECT_EQ(settings.backup_on_save, c.applied) << c.line;
  }
}

TEST_F(Configuration, EveryOptionFillsItsField) {
  write_cfg(
      "-b=1\n-d=1\n-g=2\n-k=1\n-i=1\n-l=1\n-m=40\n-p=25\n-q=30\n-o= my book.zdi\n"
      "-s=10\n-z=40\n-a=7\n");
  load_config(CONFIG_FILE);
  EXPECT_EQ(settings.backup_on_save, 1);
  EXPECT_EQ(settings.announce_edits, 1);
  EXPECT_EQ(settings.latin_letters, 2);
  EXPECT_EQ(settings.dot_layout, 1);
  EXPECT_EQ(settings.insert_mode, 1);
  EXPECT_EQ(settings.keep_log, 1);
  EXPECT_EQ(settings.cells_per_line, 40);
  EXPECT_EQ(settings.lines_per_page, 25);
  EXPECT_EQ(settings.index_width, 30);
  EXPECT_STREQ(document_name, " my book.zdi");  // the space stays
  EXPECT_EQ(settings.timeout_scale, 10);
  EXPECT_EQ(settings.display_width, 40);
  EXPECT_EQ(settings.chord_timeout, 70);
}

TEST_F(Configuration, ChordTimeUsesTheFinalScaleWhereverItStands) {
  for (const char* text : {"-a=10\n-s=5\n", "-s=5\n-a=10\n"}) {
    reset_settings();
    write_cfg(text);
    load_config(CONFIG_FILE);
    EXPECT_EQ(settings.chord_timeout, 50) << text;
  }
}

TEST_F(Configuration, ScaleBelowOneBecomesOneAndLaterLinesWin) {
  for (const char* text : {"-s=0\n", "-s=-3\n", "-s=x\n", "-s=4\n-s=0\n"}) {
    reset_settings();
    write_cfg(text);
    load_config(CONFIG_FILE);
    EXPECT_EQ(settings.timeout_scale, 1) << text;
  }
  write_cfg("-m=20\n-m=24\n");
  load_config(CONFIG_FILE);
  EXPECT_EQ(settings.cells_per_line, 24);
}

TEST_F(Configuration, DeviceKeysNeedTheDevice) {
  write_cfg("-y=1\n");
  load_config(CONFIG_FILE);
  EXPECT_EQ(settings.device_keys, 0);
  write_cfg("-x=0\n-y=1\n");
  load_config(CONFIG_FILE);
  EXPECT_EQ(settings.device_keys, 0);
  // A value other than 0 and 1 is no device.
  write_cfg("-x=2\n-y=1\n");
  load_config(CONFIG_FILE);
  EXPECT_EQ(settings.device_on, 0);
  EXPECT_EQ(settings.device_keys, 0);
}

TEST_F(Configuration, LongLinesAreReadInPiecesAndCarriageReturnsDropped) {
  // A 600-character comment: its second piece starts with "-m=" and so is
  // an option line of its own.
  write_cfg(std::string(511, 'x') + "-m=12\r\n-p=9\r\n");
  load_config(CONFIG_FILE);
  EXPECT_EQ(settings.cells_per_line, 12);
  EXPECT_EQ(settings.lines_per_page, 9);
}

// The kit ships the file as UTF-8 with LF (a byte order mark is no part of
// the first line); a DOS kit's is Shift-JIS with CR LF, and a "-o=" name in
// it becomes the UTF-8 name of this system.
TEST_F(Configuration, BothEncodingsAreRead) {
  struct Case {
    const char* name;
    std::string text;
    const char* document;  // UTF-8
  } cases[] = {
      {"UTF-8 with a byte order mark and LF",
       "\xEF\xBB\xBF-m=20\n設定の例\n -p=9\n-p=12\n-o=本.zdi\n", "本.zdi"},
      {"Shift-JIS with CR LF",
       "\x90\xdd\x92\xe8\r\n-m=20\r\n-p=12\r\n-o=\x96\x7b.zdi\r\n", "本.zdi"},
      {"ASCII name", "-m=20\r\n-p=12\r\n-o=book.zdi\r\n", "book.zdi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_settings();
    write_cfg(c.text);
    load_config(CONFIG_FILE);
    EXPECT_EQ(settings.cells_per_line, 20);
    EXPECT_EQ(settings.lines_per_page, 12);
    EXPECT_STREQ(document_name, c.document);
  }
}

TEST_F(Configuration, TooLongDocumentNameIsRefused) {
  ASSERT_EQ(set_text(document_name, NAME_CAP, "keep.zdi"), 0);
  EXPECT_EQ(apply_option(("-o=" + std::string(NAME_CAP, 'n')).c_str()), -1);
  EXPECT_STREQ(document_name, "keep.zdi");
  EXPECT_EQ(apply_option(("-o=" + std::string(NAME_CAP - 1, 'n')).c_str()), 1);
  EXPECT_EQ(std::string(document_name).size(), static_cast<size_t>(NAME_CAP - 1));
}

TEST_F(Configuration, LogIsReadAsAnOptionFile) {
  zodi_test::write_file(dir_.file("zodi.log"), "book.zdi;64\r\n-d=1\r\n");
  load_config(CONFIG_LOG);
  EXPECT_EQ(settings.announce_edits, 1);
  zodi_test::write_file(dir_.file("zodi.log"), "book.zdi;64\r\n");
  reset_settings();
  load_config(CONFIG_LOG);
  EXPECT_EQ(settings.announce_edits, 0);
}

TEST_F(Configuration, ChordTimeCalculation) {
  struct Case {
    int scale;
    int32_t value;
    const char* text;
    int32_t result;
  } cases[] = {
      {10, 500, "+5", 550},   {10, 500, "*2", 1000}, {10, 500, "50%", 500}, {10, 500, "-5", 450},
      {10, 500, "/4", 125},   {10, 500, "%10", 50},  {10, 500, "-80", 0},   {1, 500, "/0", 500},
      {1, 500, "/", 500},     {1, 500, "abc", 0},    {1, 7, "12", 12},      {3, 0, "+1", 3},
  };
  for (const Case& c : cases) {
    settings.timeout_scale = static_cast<int16_t>(c.scale);
    EXPECT_EQ(set_chord_timeout(c.value, c.text), c.result) << c.value << " " << c.text;
  }
}

TEST_F(Configuration, MeasurementCountsPollsAfterEnter) {
  script = {{13, 0}, {'x', 250}};
  EXPECT_EQ(set_chord_timeout(99, ""), 250);
  // Any other first key switches the time-out off.
  script = {{'q', 0}};
  EXPECT_EQ(set_chord_timeout(99, ""), 0);
  // The start-up form measures, then applies its expression.
  script = {{10, 0}, {'x', 100}};
  EXPECT_EQ(set_chord_timeout(0, "i*3"), 300);
}

TEST_F(Configuration, StartupMeasurementWaitsForLineFeedOnlyOnce) {
  settings.timeout_scale = 2;
  write_cfg("-a=i\n-a=i+1\n");
  // First line: Enter, 40 polls to the next key; then keys until the line
  // feed, an Esc among them ignored. Second line: Enter, 60 polls, a key,
  // and no wait.
  script = {{13, 0}, {'k', 40}, {'z', 5}, {27, 0}, {10, 0}, {13, 0}, {'k', 60}};
  load_config(CONFIG_FILE);
  EXPECT_EQ(ProgramMode, MODE_EDIT);
  EXPECT_EQ(settings.chord_timeout, 62);  // 60 polls, plus one shown unit of 2
  ASSERT_EQ(script.size(), 1u);          // the key that stopped the count is left
  EXPECT_EQ(script.front().code, 'k');
}

}  // namespace
