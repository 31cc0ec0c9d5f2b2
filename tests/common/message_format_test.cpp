// The safe formatter both programs share: what each program's rules let a
// text hold, what becomes of a conversion they do not, and that nothing is
// ever written past the buffer.
#include "common/message_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr MessageRules kStrict = {"d", "l", 1, 50, false};       // as the editor's catalogue
constexpr MessageRules kWide = {"diuxXoc", "hl", 16, 50, true};  // as zodiemb's messages

std::string format(const char* text, const MessageRules& rules) {
  const MessageArg args[] = {message_arg(-42), message_arg("doc"), message_arg(255)};
  char out[256];
  int n = format_message_text(text, args, 3, rules, out, sizeof out);
  EXPECT_EQ(static_cast<size_t>(n), std::strlen(out)) << text;
  return out;
}

TEST(MessageFormat, EachProgramsRules) {
  struct Case {
    const char* text;
    std::string strict;
    std::string wide;
  };
  const Case cases[] = {
      {"%d %s %d", "-42 doc 255", "-42 doc 255"},
      {"[%05d|%-5s|%+d]", "[-0042|doc  |+255]", "[-0042|doc  |+255]"},
      {"%ld %s %x", "-42 doc %x", "-42 doc ff"},  // x is only the wide rules'
      {"%lld %d", "%lld -42", "-42 %d"},          // one length letter at most for the strict
      {"%ls %d", "%ls -42", "%ls -42"},          // length letters belong to numbers
      {"%60d|", "%60d|", std::string(47, ' ') + "-42|"},  // copied, or held at 50
      {"%s %d", "%s -42", "%s -42"},             // a value only for its own kind
      {"%d%%%n%", "-42%%n%", "-42%%n%"},
      {"%.0d|%.0s|", "-42||", "-42||"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.text, kStrict), c.strict) << c.text;
    EXPECT_EQ(format(c.text, kWide), c.wide) << c.text;
  }
  const MessageArg zero = message_arg(0);
  char out[16];
  format_message_text("[%.0d]", &zero, 1, kWide, out, sizeof out);
  EXPECT_STREQ(out, "[]");  // as printf shows it
}

TEST(MessageFormat, NeverWritesPastTheBuffer) {
  const MessageArg args[] = {message_arg(123456789), message_arg("a long text to cut")};
  for (int cap = 1; cap <= 40; ++cap) {
    char out[64];
    std::memset(out, 'Z', sizeof out);
    int n = format_message_text("n=%50d s=%s %x", args, 2, kWide, out, cap);
    EXPECT_EQ(n, cap - 1) << cap;
    EXPECT_EQ(out[cap - 1], '\0') << cap;
    EXPECT_EQ(out[cap], 'Z') << cap;
  }
}

}  // namespace
