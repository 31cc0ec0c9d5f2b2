// The message catalogue and the device message file: numbering, comments,
// ".CR", help sections, formats that only take what they are given, the
// number-to-letters rule, and device messages as the packets they become.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/app/editor_reset.h"
#include "editor/device/braille_output.h"
#include "editor/display/messages.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "platform/console_out.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<uint8_t> sent;
int collect(uint8_t b) {
  sent.push_back(b);
  return 0;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZODI_CODESET", "sjis", 1);  // output exactly as written
    reset_editor();
    sent.clear();
  }
  void TearDown() override {
    close_messages();
    reset_editor();
  }
  void catalogue_of(const std::string& text) {
    zodi_test::write_file(dir_.file("zodi.msg"), text);
    ASSERT_EQ(open_catalogue(dir_.file("zodi.msg").c_str()), 0);
  }
  void device_file_of(const std::string& body) {
    zodi_test::write_file(dir_.file("zodi.kgs"), std::string(54, ' ') + "00013218\r\n" + body);
    ASSERT_EQ(open_device_messages(dir_.file("zodi.kgs").c_str()), 0);
  }
  // What fn printed to the console.
  template <typename Fn>
  std::string printed(Fn fn) {
    console_flush();
    std::string path = dir_.file("out.txt");
    std::fflush(stdout);
    int saved = dup(1);
    FILE* f = std::fopen(path.c_str(), "wb");
    dup2(fileno(f), 1);
    fn();
    console_flush();
    dup2(saved, 1);
    close(saved);
    std::fclose(f);
    return zodi_test::read_file(path);
  }
  zodi_test::TempDir dir_;
};

TEST_F(Messages, NumberingSkipsCommentsAndCountsEverythingElse) {
  catalogue_of(
      "help of 0\r\n#99\r\n;a comment\r\nA\r\n;another\r\n\r\nB.CR x\r\n#99\r\n#2\r\nlast");
  EXPECT_STREQ(get_message(0), "A");
  EXPECT_STREQ(get_message(1), "");
  EXPECT_STREQ(get_message(2), "B.\n");  // ".CR" and the rest become "." and a line feed
  EXPECT_STREQ(get_message(3), "#99");   // a second section line of 99 is a message
  EXPECT_STREQ(get_message(4), "#2");
  EXPECT_STREQ(get_message(5), "last");
  EXPECT_STREQ(get_message(6), "");      // no such line
  EXPECT_STREQ(get_message(-1), "");
  // The list is found again from the remembered place.
  EXPECT_STREQ(get_message(0), "A");
  EXPECT_EQ(printed([] { show_message(0); }), "A");
}

TEST_F(Messages, NoMessageSection) {
  catalogue_of("#2\r\nhelp\r\n");
  EXPECT_STREQ(get_message(0), "");
  EXPECT_EQ(printed([] { show_message(0); }), "");
}

TEST_F(Messages, PercentSignsPrintAsTheyStand) {
  catalogue_of("#99\r\n100% %d %s\r\n");
  EXPECT_EQ(printed([] { show_message(0); }), "100% %d %s");
}

TEST_F(Messages, FormatsTakeOnlyTheirConversions) {
  catalogue_of("#99\r\nn=%d v=%ld s=%s %%\r\nodd %x %n %5.2f end\r\n[%-4d|%03ld|%.2s]\r\n");
  char out[128];
  format_message(out, sizeof out, 0, 7, 123456L, "abc");
  EXPECT_STREQ(out, "n=7 v=123456 s=abc %");
  // Conversions the catalogue may not use are copied, never formatted.
  format_message(out, sizeof out, 1, 5);
  EXPECT_STREQ(out, "odd %x %n %5.2f end");
  // An edited catalogue whose conversions differ from what the caller
  // passes shows them instead of reading values that were never given.
  format_message(out, sizeof out, 0, "text", 3);
  EXPECT_STREQ(out, "n=%d v=%ld s=text %");  // a value is taken only by its own kind
  format_message(out, sizeof out, 0);
  EXPECT_STREQ(out, "n=%d v=%ld s=%s %");
  format_message(out, sizeof out, 2, 42, 7L, "xyz");
  EXPECT_STREQ(out, "[42  |007|xy]");
  // A result longer than the buffer is cut, never overrun.
  char small[8];
  format_message(small, sizeof small, 0, 7, 123456L, "abc");
  EXPECT_STREQ(small, "n=7 v=1");
}

TEST_F(Messages, HelpPrintsExactlyItsSection) {
  catalogue_of("before\r\n#2\r\nline of two\r\n;hidden\r\n#3\r\nline of three\r\n#99\r\nM0\r\nM1\r\n");
  ProgramMode = MODE_END;  // mode 0: no clearing, no heading
  std::string zero = printed([] { show_help(); });
  EXPECT_NE(zero.find("before"), std::string::npos);
  EXPECT_EQ(zero.find("line of"), std::string::npos);
  ProgramMode = MODE_EDIT;
  std::string two = printed([] { show_help(); });
  EXPECT_NE(two.find("line of two\n"), std::string::npos);
  EXPECT_EQ(two.find("three"), std::string::npos);
  EXPECT_EQ(two.find("hidden"), std::string::npos);
  EXPECT_EQ(two.find("before"), std::string::npos);
  EXPECT_EQ(two.rfind("\x1b[4;1H\x1b[0K", 0), 0u);  // rows 4 to 22 cleared first
}

TEST_F(Messages, BrailleNumber) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"no number 123", "no number 123"}, {" #105", " #AJE"},     {" #12-3", " #AB-C"},
      {" #42 CTRL5RET", " #DB CTRL5RET"}, {"x#0#9", "x#J#I"},     {"#", "#"},
      {" #0102", " #JAJB"},               {" #1--#2", " #A--#B"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.in);
    braille_number(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

TEST_F(Messages, AppendCellsStopsAtTheCapacity) {
  char buf[8] = "A ";
  EXPECT_EQ(append_cells(buf, sizeof buf, ""), 0);
  EXPECT_STREQ(buf, "A ");
  EXPECT_EQ(append_cells(buf, sizeof buf, "#A"), 0);
  EXPECT_STREQ(buf, "A # A ");
  EXPECT_EQ(append_cells(buf, sizeof buf, "BC"), 1);  // no room for a whole cell
  EXPECT_STREQ(buf, "A # A ");
}

TEST_F(Messages, ClearLines) {
  EXPECT_EQ(printed([] { clear_lines(3, 5); }),
            "\x1b[3;1H\x1b[0K\x1b[4;1H\x1b[0K\x1b[5;1H\x1b[0K\x1b[3;1H");
}

TEST_F(Messages, DeviceMessagesBecomeOnePacketOfTheDisplayWidth) {
  // Cell characters as such need a CellTable: the kit's.
  std::string dic = zodi_test::read_file(zodi_test::kit_dir() + "/zodi.dic");
  ASSERT_FALSE(dic.empty());
  std::memcpy(cell_dictionary, dic.data(), std::min(dic.size(), sizeof cell_dictionary - 1));
  set_device_byte_sink(collect);
  device_file_of("0\r\nA B \r\n9\r\n9 9 \r\nA \r\n\r\nB C \r\n");
  settings.device_on = 1;
  settings.display_width = 4;

  std::snprintf(device_param, DEVICE_TEXT_CAP, "K");
  device_message(2);  // "B C " (the empty line is not counted), then "K "
  EXPECT_EQ(device_param[0], '\0');
  ASSERT_EQ(sent.size(), 6u + 4u);
  EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 6),
            (std::vector<uint8_t>{0xFF, 0xFF, 0x31, 0x00, 0x04, 0x00}));
  // B = dots 1 2, C = dots 1 4, K = dots 1 3, then one blank cell.
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 6, sent.end()),
            (std::vector<uint8_t>{0x06, 0x22, 0x0A, 0x00}));

  // Again, from the remembered place of the list.
  std::vector<uint8_t> first = sent;
  sent.clear();
  std::snprintf(device_param, DEVICE_TEXT_CAP, "K");
  device_message(2);
  EXPECT_EQ(sent, first);

  sent.clear();
  std::snprintf(device_param, DEVICE_TEXT_CAP, "K");
  device_message(3);  // no such message: nothing sent, the parameter emptied
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(device_param[0], '\0');

  settings.device_on = 0;
  std::snprintf(device_param, DEVICE_TEXT_CAP, "K");
  device_message(1);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(device_param[0], '\0');
}

TEST_F(Messages, DeviceHelpShowsTheFirstLineOfTheMode) {
  std::string dic = zodi_test::read_file(zodi_test::kit_dir() + "/zodi.dic");
  std::memcpy(cell_dictionary, dic.data(), std::min(dic.size(), sizeof cell_dictionary - 1));
  set_device_byte_sink(collect);
  device_file_of("2\r\nA \r\nB \r\n3\r\nC \r\n");
  settings.device_on = 1;
  settings.display_width = 1;
  ProgramMode = MODE_INPUT;
  device_help(0);
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_EQ(sent[6], 0x22);  // C
  sent.clear();
  ProgramMode = MODE_SETTINGS;  // no line of mode 5: nothing, and no wait
  device_help(1);
  EXPECT_TRUE(sent.empty());
}

}  // namespace

namespace {

// Message n by the catalogue's rules, read from its text: the lines after
// the first section line of 99, each piece of at most 511 characters
// counted, comment pieces skipped, the line end cut and the first ".CR"
// and the rest turned into "." and a line feed.
std::string reference_message(const std::string& text, int n) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf + 1 - at);
    at = lf == std::string::npos ? text.size() : lf + 1;
    std::string plain;
    for (size_t i = 0; i < line.size(); i++) {
      if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
      plain += line[i];
    }
    for (size_t p = 0; p < plain.size(); p += CATALOGUE_LINE_CAP - 1) pieces.push_back(plain.substr(p, CATALOGUE_LINE_CAP - 1));
  }
  size_t k = 0;
  while (k < pieces.size() && !(pieces[k].rfind("#99", 0) == 0 && (pieces[k].size() == 3 || pieces[k][3] == '\n'))) ++k;
  int counted = 0;
  for (++k; k < pieces.size(); ++k) {
    if (pieces[k][0] == ';') continue;
    if (counted++ != n) continue;
    std::string m = pieces[k];
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
    size_t cr = m.find(".CR");
    if (cr != std::string::npos) m = m.substr(0, cr) + ".\n";
    return m;
  }
  return "";
}

}  // namespace

// Messages kept in memory after the first lookup read as the file does:
// lines longer than a piece, comments, and catalogues with more messages
// than are kept, looked up in any order and again after another catalogue
// is opened.
TEST_F(Messages, KeptMessagesReadAsTheCatalogueDoes) {
  struct Case {
    const char* name;
    int count;        // messages in the list
    int long_every;   // every so many messages one is 1,200 characters long
  };
  const Case cases[] = {{"short", 40, 0}, {"long lines", 60, 7}, {"more than are kept", 1500, 0},
                        {"more than the pool holds", 300, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "help\r\n;c\r\n#99\r\n";
    for (int i = 0; i < c.count; i++) {
      if (i % 5 == 0) text += ";comment " + std::to_string(i) + "\r\n";
      std::string body = "message " + std::to_string(i);
      if (c.long_every > 0 && i % c.long_every == 0) body += std::string(1200, static_cast<char>('a' + i % 26));
      text += body + (i % 3 == 0 ? ".CR tail" : "") + "\r\n";
    }
    text += "last without a line end";
    catalogue_of(text);
    std::vector<int> order;
    for (int n = c.count + 400; n >= 0; n -= 3) order.push_back(n);
    for (int n = 0; n < c.count + 400; n += 7) order.push_back(n);
    for (int n : order) {
      ASSERT_EQ(std::string(get_message(n)), reference_message(text, n)) << "message " << n;
    }
    close_messages();
  }
}
