// Console output: Shift-JIS to UTF-8, split characters, invalid bytes, and
// the code set choice of a real process.
#include "platform/console_out.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string transcode(const std::string& in, int ambiguous_width = 2) {
  SjisTranscoder t;
  sjis_transcoder_reset(&t);
  t.ambiguous_width = ambiguous_width;
  std::string out(SJIS_UTF8_MAX_GROWTH * (in.size() + 1), '\0');
  size_t n = sjis_to_utf8(&t, in.data(), in.size(), out.data(), out.size());
  n += sjis_transcoder_finish(&t, out.data() + n, out.size() - n);
  out.resize(n);
  return out;
}

TEST(ConsoleOut, TranscodesShiftJis) {
  struct Case {
    std::string sjis, utf8;
  } cases[] = {
      {"\x1b[3;1H\x1b[0Kab", "\x1b[3;1H\x1b[0Kab"},          // ASCII and ANSI pass
      {"\x82\xa0\x82\xaa", "あが"},
      {"\x81\x40", "\xe3\x80\x80"},                             // full-width space
      {"\xb1", "ｱ"},                                            // half-width katakana
      {"\x83\x94", "ヴ"},
      {"\x82" "A", "\xEF\xBF\xBD" "A"},                         // lead byte without a fitting trail
      {"\x82\x1b[K", "\xEF\xBF\xBD\x1b[K"},
      {"\x85\x80", "\xEF\xBF\xBD "},  // a pair with no character: one replacement, two columns
      {"\x82", "\xEF\xBF\xBD"},                                 // lead byte at the very end
      {"\xfd\xfe\xff", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // no characters
  };
  for (const Case& c : cases) EXPECT_EQ(transcode(c.sjis), c.utf8) << c.sjis;
}

// Every two-byte character fills two columns: where the terminal draws one
// narrow, a space follows it.
TEST(ConsoleOut, TwoByteCharactersKeepTwoColumns) {
  struct Case {
    std::string sjis, narrow, wide;  // on terminals drawing ambiguous characters in 1 and 2 columns
  } cases[] = {
      {"\x81\xa1\x81\x9f", "■ ◆ ", "■◆"},           // ambiguous marks
      {"\x81\xa0" "A", "□ A", "□A"},
      {"\x81\xa3\x81\xa5\x81\x9e", "▲ ▼ ◇ ", "▲▼◇"},
      {"\x82\xa0\x81\x40\x82\x60", "あ\xe3\x80\x80Ａ", "あ\xe3\x80\x80Ａ"},  // wide: nothing added
      {"\x83\x9f", "Α ", "Α"},                        // Greek
      {"\x81\xaa\x81\xab", "↑ ↓ ", "↑↓"},
      {"\xb1" "a", "ｱa", "ｱa"},                        // one-byte characters stay one column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transcode(c.sjis, 1), c.narrow) << c.sjis;
    EXPECT_EQ(transcode(c.sjis, 2), c.wide) << c.sjis;
  }
}

TEST(ConsoleOut, LeadByteSplitAcrossWrites) {
  SjisTranscoder t;
  sjis_transcoder_reset(&t);
  char out[32];
  size_t n = sjis_to_utf8(&t, "x\x82", 2, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "x");
  n = sjis_to_utf8(&t, "\xa0y", 2, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "あy");
}

// Runs console output in a child with ZODI_CODESET set and returns what it wrote.
std::string child_output(const char* codeset) {
  int fds[2];
  if (pipe(fds) != 0) return "<pipe>";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    setenv("ZODI_CODESET", codeset, 1);
    console_write("\x82", 1);
    console_printf("\xa0%d\n", 7);  // the trail byte arrives in the next write
    exit(0);                        // output goes out at exit
  }
  close(fds[1]);
  std::string got;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got;
}

TEST(ConsoleOut, CodesetChoiceAndFlushAtExit) {
  EXPECT_EQ(child_output("utf8"), "あ7\n");
  EXPECT_EQ(child_output("sjis"), "\x82\xa0" "7\n");
}

}  // namespace
