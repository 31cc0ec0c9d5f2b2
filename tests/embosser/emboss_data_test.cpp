// The kit's zodiemb data: its EmbossTable agrees with the editor's cell
// dictionary, and its message file has every number with its arguments.
// Also the formatter that fills the messages in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/dictionary_files.h"
#include "embosser/emboss_document.h"
#include "embosser/emboss_messages.h"
#include "platform/file.h"
#include "tests/support/temp_dir.h"

namespace {

std::string kit(const char* name) { return zodi_test::kit_dir() + "/" + name; }

EmbossTable load_table() {
  EmbossTable t{};
  std::string bytes = zodi_test::read_file(kit("zodiemb.dic"));
  EXPECT_EQ(bytes.size(), static_cast<size_t>(EMB_TABLE_BYTES));
  std::copy(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), EMB_TABLE_BYTES), t.bytes);
  return t;
}

// The dot byte the embosser needs for a six-dot pattern, reasoned from the
// sheet: dots 1-3 the reader's left column (bits 6-4), 4-6 the right (2-0).
uint8_t expected_byte(int pattern) {
  static const uint8_t bits[6] = {0x40, 0x20, 0x10, 0x04, 0x02, 0x01};
  uint8_t b = 0;
  for (int k = 0; k < 6; k++) {
    if (pattern & (1 << k)) b |= bits[k];
  }
  return b;
}

TEST(EmbosserKit, TableAgreesWithTheCellDictionary) {
  EmbossTable table = load_table();
  FILE* f = dos_fopen(kit("zodi.dic").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  CellDictionary dict;
  EXPECT_NE(read_cell_dictionary(f, CELL_DICT_AREA_CONVERTER, &dict), DICT_IO_ERROR);
  std::fclose(f);
  int checked = 0;
  for (const CellEntry& e : dict.cells.entries) {
    if (e.pattern == 0 && e.character != ' ') continue;  // an unused entry
    SCOPED_TRACE(std::string("character ") + static_cast<char>(e.character));
    EXPECT_EQ(emboss_lookup(&table, e.character), expected_byte(e.pattern));
    checked++;
  }
  EXPECT_GE(checked, 63);
}

TEST(EmbosserKit, MessageFileHasEveryNumber) {
  FILE* f = dos_fopen(kit("zodiemb.msg").c_str(), "rt");
  ASSERT_NE(f, nullptr);
  // Which conversions each message takes, in order.
  const char* conversions[] = {"", "", "", "s", "s", "s", "s", "", "dd", "", "d", "", "d",
                               "", "d", "", "", "", "dddd", "", "", "", "", "s", "sddX", "s", "ss", "ss"};
  constexpr int last = 27;
  for (int n = 1; n <= last; n++) {
    char text[EMB_MESSAGE_CAPACITY];
    emboss_message(f, n, text);
    EXPECT_GT(std::strlen(text), 0u) << n;
    std::string seen;
    for (const char* p = std::strchr(text, '%'); p != nullptr; p = std::strchr(p + 1, '%')) {
      p += std::strspn(p + 1, "-+ #0123456789.") + 1;  // flags, width, precision
      if (*p != '%') seen += *p;
    }
    EXPECT_EQ(seen, conversions[n]) << "message " << n;
  }
  char beyond[EMB_MESSAGE_CAPACITY];
  emboss_message(f, last + 1, beyond);
  EXPECT_STREQ(beyond, "");
  std::fclose(f);
}

TEST(EmbossMessage, LinesByNumberCutAt127) {
  zodi_test::TempDir dir;
  std::string long_line(200, 'x');
  ASSERT_TRUE(zodi_test::write_file(dir.file("m.msg"), "one\r\n" + long_line + "\r\nthree\r\r\n"));
  FILE* f = dos_fopen(dir.file("m.msg").c_str(), "rt");
  ASSERT_NE(f, nullptr);
  char text[EMB_MESSAGE_CAPACITY];
  emboss_message(f, 2, text);
  EXPECT_EQ(std::string(text), std::string(127, 'x'));
  // A long line is still one message: the next number is the next line, and
  // a CR before the line end stays part of the text.
  emboss_message(f, 3, text);
  EXPECT_STREQ(text, "three\r");
  emboss_message(f, 1, text);
  EXPECT_STREQ(text, "one");
  std::fclose(f);
}

TEST(EmbossFormat, FillsOnlyMatchingConversions) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const MessageArg args[] = {message_arg(42), message_arg("doc.zdi")};
  const Case cases[] = {
      {"page %d of %s", "page 42 of doc.zdi"},
      {"[%5d|%s]", "[   42|doc.zdi]"},
      {"%s first", "%s first"},         // a text wanted where a number stands
      {"%d %d %d", "42 %d %d"},         // more conversions than arguments
      {"100%% %d", "100% 42"},
      {"%n%d", "%n42"},                 // unknown conversions are text
      {"%d %.3s", "42 doc"},
      {"%", "%"},
  };
  for (const Case& c : cases) {
    char out[EMB_FORMATTED_CAPACITY];
    emboss_format(c.format, args, 2, out, sizeof out);
    EXPECT_STREQ(out, c.expected) << c.format;
  }
  const MessageArg numbers[] = {message_arg(42), message_arg(42), message_arg(42), message_arg(42), message_arg(42)};
  char forms[64];
  emboss_format("[%-4d|%05d|%x|%#X|%+d]", numbers, 5, forms, sizeof forms);
  EXPECT_STREQ(forms, "[42  |00042|2a|0X2A|+42]");
  char small[8];
  EXPECT_EQ(emboss_format("%200d", args, 2, small, sizeof small), 7);
  EXPECT_EQ(std::strlen(small), 7u);
  MessageArg negative = message_arg(-7);
  char out[32];
  emboss_format("%03d|%-4d|", &negative, 1, out, sizeof out);
  EXPECT_STREQ(out, "-07|%-4d|");
}

}  // namespace
