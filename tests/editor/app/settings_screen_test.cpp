// The settings screen with scripted keys and typed lines, against a
// catalogue whose message n reads "[n]" (formats "[n:%d]" and so on), so the
// output shows exactly which messages came, in which order, with which
// values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cctype>
#include <deque>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/app/editor_reset.h"
#include "editor/app/settings_screen.h"
#include "editor/device/device_keys.h"
#include "editor/display/messages.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/console_out.h"

namespace {

// Keys as the console gives them (0 then the scan code for extended keys),
// each with the number of keyboard polls that find nothing before it.
struct ScriptKey {
  // An extended key takes two entries, 0 and then its scan code: F3 is {0, 0x3D}.
  int code;
  // Counted down in place by script_waiting, so an entry serves for one use only.
  int quiet_polls;
};
// The functions of the key source take no context, so the script they share lives at namespace
// level. SetUp empties it before each test.
std::deque<ScriptKey> script;
std::deque<std::string> typed_lines;
long polls;

// Hands over the front key whatever quiet polls it still has, because only script_waiting counts
// those down.
int script_read() {
  if (script.empty()) return 0x1B;  // the end of the script ends the editor
  int c = script.front().code;
  script.pop_front();
  return c;
}
// Answers 0 for each quiet poll of the front key and 1 from then on, without taking the key. With
// {'x', 250} the first 250 calls give 0 and the next gives 1. An empty script also gives 1, so a
// waiting loop ends and script_read supplies the Esc.
int script_waiting() {
  ++polls;
  if (script.empty()) return 1;
  if (script.front().quiet_polls > 0) {
    script.front().quiet_polls--;
    return 0;
  }
  return 1;
}
// Gives the next typed line, or an empty one when none is left. The text is cut to fit cap, and
// the length returned is that of the stored text, not of the line before the cut.
int script_line(char* out, int cap) {
  std::string s = typed_lines.empty() ? "" : typed_lines.front();
  if (!typed_lines.empty()) typed_lines.pop_front();
  std::snprintf(out, static_cast<size_t>(cap), "%s", s.c_str());
  return static_cast<int>(std::string(out).size());
}
int script_ended() { return script.empty() ? 1 : 0; }
const KeySource script_source = {script_read, script_waiting, script_line, script_ended};

std::string catalogue_text() {
  // These messages are printed with a number, so their texts need a matching format: %d for an int
  // here, %ld for a long in the next list. A message moved between the lists without its caller
  // would be printed with the wrong argument type.
  const int formats_d[] = {15, 29, 36, 37, 38, 39, 48, 154};
  const int formats_ld[] = {19, 26, 27, 47};
  std::string s = "; test catalogue\n#99\n";
  for (int n = 0; n <= 160; ++n) {
    std::string line = "[" + std::to_string(n) + "]";
    for (int f : formats_d)
      if (f == n) line = "[" + std::to_string(n) + ":%d]";
    for (int f : formats_ld)
      if (f == n) line = "[" + std::to_string(n) + ":%ld]";
    // Messages 59 and 60 are set last and replace the plain text: one takes two numbers, the other
    // a string.
    if (n == 59) line = "[59:%d,%d]";
    if (n == 60) line = "[60:%s]";
    s += line + "\n";
  }
  return s;
}

class SettingsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_editor();
    // mkstemp writes the final name over the X's, so the path must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/zodi-settings-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string text = catalogue_text();
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    catalogue_path = path;
    ASSERT_EQ(open_catalogue(path), 0);
    set_key_source(&script_source);
    script.clear();
    typed_lines.clear();
    polls = 0;
    // Leaving the screen changes ProgramMode, so a test that runs the screen again has to set this
    // mode again first.
    ProgramMode = MODE_SETTINGS;
    std::snprintf(document_name, NAME_CAP, "book.zdi");
  }
  void TearDown() override {
    set_key_source(nullptr);
    close_messages();
    std::remove(catalogue_path.c_str());
    // A test can end with the device still on, for instance after a failed check; it is closed
    // here so that the next test starts without it.
    if (settings.device_on) device_close();
  }

  // Runs the screen on keys ("\t" and the like as they are; {0, scan} for
  // extended keys) and returns what it printed, escape sequences dropped.
  std::string run(const std::string& keys, std::deque<std::string> lines = {}) {
    // The cast keeps bytes above 127 positive where char is signed. The keys are appended, so
    // anything left in the script would be read before them.
    for (char c : keys) script.push_back({static_cast<unsigned char>(c), 0});
    script.push_back({'\t', 0});  // leave to the edit screen
    typed_lines = std::move(lines);
    ::testing::internal::CaptureStdout();
    edit_settings();
    // Output still held by the console layer has to be written before the capture ends, or the end
    // of the text would be lost.
    console_flush();
    std::string raw = ::testing::internal::GetCapturedStdout();
    std::string plain;
    for (size_t i = 0; i < raw.size(); ++i) {
      // An escape sequence is dropped from its ESC up to its first letter. For ESC [ 2 J the inner
      // loop stops on the 2, the step after it lands on the J, and the outer loop moves past that.
      if (raw[i] != '\x1b') {
        plain += raw[i];
        continue;
      }
      while (i + 1 < raw.size() && !std::isalpha(static_cast<unsigned char>(raw[i + 1]))) ++i;
      ++i;
    }
    return plain;
  }

  std::string catalogue_path;
};

// The feedback after the title, the first prompt and each key's prompt.
std::string after_key(const std::string& out) {
  // What a run prints up to the feedback of its first key. Each further key before the Tab adds
  // [21][22] ahead of its own feedback, which is why a run of two keys shows them in the middle.
  const std::string head = "[5][21][21][22]";
  // If the start is not as expected, the whole output comes back behind a "?", so the comparison
  // fails and shows what was really printed.
  return out.compare(0, head.size(), head) == 0 ? out.substr(head.size()) : "?" + out;
}

TEST_F(SettingsScreen, SwitchesUseTheCaseForOnAndOff) {
  struct Case {
    char key;
    int16_t EditorSettings::*field;
    int16_t before, after;
    const char* message;
  };
  // In each row the value before is the opposite of the value after, so a key that does nothing
  // cannot pass.
  const Case cases[] = {
      {'B', &EditorSettings::backup_on_save, 0, 1, "[30]"},
      {'b', &EditorSettings::backup_on_save, 1, 0, "[31]"},
      {'D', &EditorSettings::announce_edits, 0, 1, "[32]"},
      {'d', &EditorSettings::announce_edits, 1, 0, "[33]"},
      {'E', &EditorSettings::show_text, 0, 1, "[61]"},
      {'e', &EditorSettings::show_text, 1, 0, "[62]"},
      {'G', &EditorSettings::latin_letters, 0, 1, "[138]"},
      {'g', &EditorSettings::latin_letters, 1, 0, "[139]"},
      {'Y', &EditorSettings::dot_layout, 0, 1, "[140]"},
      {'y', &EditorSettings::dot_layout, 1, 0, "[141]"},
      {'J', &EditorSettings::kanji_lookup, 0, 1, "[150]"},
      {'j', &EditorSettings::kanji_lookup, 1, 0, "[151]"},
  };
  for (const Case& c : cases) {
    settings.*c.field = c.before;
    ProgramMode = MODE_SETTINGS;
    std::string out = run(std::string(1, c.key));
    EXPECT_EQ(settings.*c.field, c.after) << c.key;
    EXPECT_EQ(after_key(out), c.message) << c.key;
    EXPECT_EQ(ProgramMode, MODE_EDIT);
  }
}

// The typed number is in shown units. With scale 10, "+5" adds 50 and gives 550, shown as 55, and
// "%50" takes 50 per cent of 500, which is 250. "-60" would fall below zero and stops at 0, and
// "/0" leaves the value alone. An empty line keeps the value too, but is answered with message 27
// and not 19.
TEST_F(SettingsScreen, ChordTimeoutExpressions) {
  struct Case {
    std::string typed;
    int32_t after;
    std::string out;
  };
  // chord_timeout 500 with timeout_scale 10: shown as 50.
  const Case cases[] = {
      {"+5", 550, "[26:50][19:55]"},  {"*2", 1000, "[26:50][19:100]"},
      {"50%", 500, "[26:50][19:50]"}, {"%50", 250, "[26:50][19:25]"},
      {"-60", 0, "[26:50][19:0]"},    {"/0", 500, "[26:50][19:50]"},
      {"", 500, "[26:50][27:50]"},
  };
  for (const Case& c : cases) {
    settings.timeout_scale = 10;
    settings.chord_timeout = 500;
    ProgramMode = MODE_SETTINGS;
    std::string out = run("A", {c.typed});
    EXPECT_EQ(settings.chord_timeout, c.after) << c.typed;
    EXPECT_EQ(after_key(out), c.out) << c.typed;
  }
}

TEST_F(SettingsScreen, PendingKeyOpensAtTheChordTimeout) {
  settings.chord_timeout = 30;
  // The waiting key stands for a typed "A": the time-out prompt opens at once and takes the line
  // "+4". The scale is 1 after the reset, so 30 becomes 34. The key must be cleared, or the prompt
  // would open again on the next visit.
  pending_key = 'A';
  script.push_back({'\t', 0});
  typed_lines = {"+4"};
  ::testing::internal::CaptureStdout();
  edit_settings();
  console_flush();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(settings.chord_timeout, 34);
  EXPECT_EQ(pending_key, 0);
  EXPECT_EQ(ProgramMode, MODE_EDIT);
}

TEST_F(SettingsScreen, MeasuringCountsPollsAfterEnter) {
  settings.chord_timeout = 99;
  // "S", then Enter, then a key after 250 empty polls, then the screen's
  // wait of a second ends at the Tab that is waiting.
  script = {{'S', 0}, {'\r', 0}, {'x', 250}, {'\t', 1}};
  ::testing::internal::CaptureStdout();
  edit_settings();
  console_flush();
  std::string out = ::testing::internal::GetCapturedStdout();
  // The script alone gives 250 quiet polls; the range leaves room for two more around them.
  EXPECT_GE(settings.chord_timeout, 250);
  EXPECT_LE(settings.chord_timeout, 252);
  // This output still holds its escape sequences, since run() is not used here, so the test looks
  // for the messages inside it and does not compare the whole.
  EXPECT_NE(out.find("[16][17]"), std::string::npos) << out;

  ProgramMode = MODE_SETTINGS;
  script = {{'s', 0}, {'q', 0}, {'\t', 1}};  // a first key other than Enter: off
  ::testing::internal::CaptureStdout();
  edit_settings();
  console_flush();
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(settings.chord_timeout, 0);
  EXPECT_NE(out.find("[19:0]"), std::string::npos) << out;
}

TEST_F(SettingsScreen, NumbersAndTheirLimits) {
  struct Case {
    char key;
    std::string typed;
    int16_t EditorSettings::*field;
    int16_t before, after;
    std::string out;
  };
  // A refused line keeps the old value, and the closing message shows the value in force, not the
  // one typed: "100" for P ends in [37:18]. An empty line, letters, and numbers out of range are
  // all treated this way.
  const Case cases[] = {
      {'P', "20", &EditorSettings::lines_per_page, 18, 20, "[36:18][37:20]"},
      {'p', "", &EditorSettings::lines_per_page, 18, 18, "[36:18][37:18]"},
      {'P', "0", &EditorSettings::lines_per_page, 18, 18, "[36:18][37:18]"},
      {'P', "100", &EditorSettings::lines_per_page, 18, 18, "[36:18][37:18]"},
      {'K', "99", &EditorSettings::cells_per_line, 32, 99, "[38:32][39:99]"},
      {'k', "abc", &EditorSettings::cells_per_line, 32, 32, "[38:32][39:32]"},
      {'X', "7", &EditorSettings::advance_seconds, 0, 7, "[28][29:7]"},
      {'x', "-3", &EditorSettings::advance_seconds, 2, 2, "[28][29:2]"},
  };
  for (const Case& c : cases) {
    settings.*c.field = c.before;
    ProgramMode = MODE_SETTINGS;
    std::string out = run(std::string(1, c.key), {c.typed});
    EXPECT_EQ(settings.*c.field, c.after) << c.key << " " << c.typed;
    EXPECT_EQ(after_key(out), c.out) << c.key << " " << c.typed;
  }
}

TEST_F(SettingsScreen, DeviceKeysNeedTheDevice) {
  settings.device_on = 0;
  settings.device_keys = 0;
  EXPECT_EQ(after_key(run("T")), "");  // nothing while the device is off
  EXPECT_EQ(settings.device_keys, 0);
  // Switching the device keys off works even while the device is off; only switching them on needs
  // the device.
  settings.device_keys = 1;
  ProgramMode = MODE_SETTINGS;
  EXPECT_EQ(after_key(run("t")), "[66]");
  EXPECT_EQ(settings.device_keys, 0);
}

TEST_F(SettingsScreen, LeavingWithTheDeviceOffSwitchesItsKeysOff) {
  settings.device_on = 0;
  settings.device_keys = 1;
  // No key but the closing Tab is sent, so the change can only come from leaving the screen.
  run("");
  EXPECT_EQ(settings.device_keys, 0);
}

TEST_F(SettingsScreen, DeviceOnAndOff) {
  // A width the device accepts; with one out of range, as in the next test, "R" would leave the
  // device off.
  settings.display_width = 40;
  EXPECT_EQ(after_key(run("r")), "[63]");  // off already: the message, nothing else
  EXPECT_EQ(settings.device_on, 0);

  ProgramMode = MODE_SETTINGS;
  // "R" answers with [64], the prompts for the next key follow, and "T" answers with [65]. The
  // device stays on after this run, which the next one relies on.
  EXPECT_EQ(after_key(run("RT")), "[64][21][22][65]");
  EXPECT_EQ(settings.device_on, 1);
  EXPECT_EQ(settings.device_keys, 1);

  ProgramMode = MODE_SETTINGS;
  EXPECT_EQ(after_key(run("Rr")), "[64][21][22][63]");  // on already, then off
  EXPECT_EQ(settings.device_on, 0);
  EXPECT_EQ(settings.device_keys, 0);  // left with the device off
}

TEST_F(SettingsScreen, DisplayWidthOutOfRangeIsRefused) {
  for (int16_t width : {0, 128, -1}) {
    settings.display_width = width;
    ProgramMode = MODE_SETTINGS;
    // Message 64 comes even when the width is refused, so it is no proof that the device is on;
    // message 154 with the width follows it.
    EXPECT_EQ(after_key(run("R")), "[64][154:" + std::to_string(width) + "]");
    EXPECT_EQ(settings.device_on, 0);
  }
}

TEST_F(SettingsScreen, Summary) {
  settings.chord_timeout = 0;
  settings.lines_per_page = 18;
  settings.cells_per_line = 32;
  // The summary names each setting by the message for its state. A time-out of 0 has a message of
  // its own, 46, without a number.
  EXPECT_EQ(after_key(run(" ")),
            "[40][22][67][143][152][46][48:0][50][52][54][56][58][59:18,32][60:book.zdi]");

  ProgramMode = MODE_SETTINGS;
  settings.device_on = 1;  // shown as in use (the port itself is not needed here)
  settings.device_keys = 1;
  settings.dot_layout = 1;
  settings.show_text = 0;
  settings.latin_letters = 1;
  settings.kanji_lookup = 0;
  settings.timeout_scale = 10;
  // Shown as 12: 125 divided by the scale 10, with the remainder dropped.
  settings.chord_timeout = 125;
  settings.advance_seconds = 3;
  settings.keep_log = 1;
  read_only = 1;
  settings.backup_on_save = 1;
  settings.insert_mode = 1;
  settings.announce_edits = 1;
  EXPECT_EQ(after_key(run(" ")),
            "[40][22][68][69][144][72][142][153][47:12][48:3][49][51][53][55][57][59:18,32]"
            "[60:book.zdi]");
  // The device was marked as on without being opened, so the mark is taken back before TearDown
  // would try to close it.
  settings.device_on = 0;
}

TEST_F(SettingsScreen, LeavingKeys) {
  struct Case {
    // A list and not a single key, because F1 and F3 arrive as two codes.
    std::vector<int> keys;
    int16_t mode;
    int16_t help;
  };
  // For help the screen returns with its mode unchanged and help_request set, so its caller has to
  // look at both to know what comes next.
  const Case cases[] = {
      {{'\t'}, MODE_EDIT, 0},        {{0, 0x3D}, MODE_INPUT, 0},  // F3
      {{0x1B}, MODE_END, 0},         {{'H'}, MODE_SETTINGS, 1},
      {{'h'}, MODE_SETTINGS, 1},     {{0, 0x3B}, MODE_SETTINGS, 1},  // F1
      {{'Z', '?', '\t'}, MODE_EDIT, 0},  // other keys do nothing
  };
  for (const Case& c : cases) {
    ProgramMode = MODE_SETTINGS;
    help_request = 0;
    script.clear();
    // No closing Tab is added here, unlike in run(), since the keys themselves have to end the
    // screen. If one did not, the empty script would supply an Esc and the mode would come out as
    // MODE_END.
    for (int k : c.keys) script.push_back({k, 0});
    ::testing::internal::CaptureStdout();
    edit_settings();
    console_flush();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ProgramMode, c.mode) << c.keys[0];
    EXPECT_EQ(help_request, c.help) << c.keys[0];
  }
}

}  // namespace
