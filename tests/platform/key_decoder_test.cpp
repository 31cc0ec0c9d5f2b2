// Terminal key sequences to DOS key codes: every form of the xterm, VT220
// and Linux console, lone Esc after a pause, and sequences cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console_in.h"

namespace {

// Decodes all of s as if it had arrived at once and then input paused.
std::vector<int> decode_all(const std::string& s) {
  std::vector<int> out;
  size_t at = 0;
  while (at < s.size()) {
    auto* p = reinterpret_cast<const uint8_t*>(s.data()) + at;
    // The last argument, 1, says no more input is coming, so an ESC at the end becomes a key
    // instead of waiting for the rest of a sequence.
    KeyDecode k = decode_key(p, s.size() - at, 1);
    EXPECT_GT(k.consumed, 0) << "stuck at " << at;
    // EXPECT_GT does not leave the function, and without progress the loop would never end.
    if (k.consumed <= 0) break;
    // Bytes used and codes given are separate counts: "\x1b[A" uses three bytes for two codes,
    // while an ignored NUL uses one byte for none.
    for (int i = 0; i < k.count; ++i) out.push_back(k.codes[i]);
    at += static_cast<size_t>(k.consumed);
  }
  return out;
}

// codes is one flat list: a plain key is one number, an extended key is 0 followed by its scan
// code. bytes is a std::string with its own length, so a case can contain a NUL.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

TEST(KeyDecoder, SequencesGiveDosCodes) {
  // The number after ";" is xterm's modifier, one plus 1 for Shift and 4 for Ctrl: 2 is Shift, 5
  // Ctrl, 6 both. Ctrl picks a different code where the table has one, Shift alone does not. The
  // unknown sequences end in "x" to show that they vanish whole and the next key survives.
  const Case cases[] = {
      {"plain letter", "a", {'a'}},
      {"backspace", "\x7f", {8}},
      {"enter", "\r", {13}},
      {"ctrl+j", "\n", {10}},
      {"ctrl+q", "\x11", {0x11}},
      {"lone esc", "\x1b", {27}},
      {"up", "\x1b[A", {0, 0x48}},
      {"down", "\x1b[B", {0, 0x50}},
      {"right", "\x1b[C", {0, 0x4D}},
      {"left", "\x1b[D", {0, 0x4B}},
      {"app up", "\x1bOA", {0, 0x48}},
      {"home xterm", "\x1b[H", {0, 0x47}},
      {"end xterm", "\x1b[F", {0, 0x4F}},
      {"home app", "\x1bOH", {0, 0x47}},
      {"home vt220", "\x1b[1~", {0, 0x47}},
      {"end vt220", "\x1b[4~", {0, 0x4F}},
      {"home rxvt", "\x1b[7~", {0, 0x47}},
      {"ins", "\x1b[2~", {0, 0x52}},
      {"del", "\x1b[3~", {0, 0x53}},
      {"pgup", "\x1b[5~", {0, 0x49}},
      {"pgdn", "\x1b[6~", {0, 0x51}},
      {"f1 xterm", "\x1bOP", {0, 0x3B}},
      {"f4 xterm", "\x1bOS", {0, 0x3E}},
      {"f1 vt220", "\x1b[11~", {0, 0x3B}},
      {"f5", "\x1b[15~", {0, 0x3F}},
      {"f6", "\x1b[17~", {0, 0x40}},
      {"f8", "\x1b[19~", {0, 0x42}},
      {"f10", "\x1b[21~", {0, 0x44}},
      {"f1 linux", "\x1b[[A", {0, 0x3B}},
      {"f5 linux", "\x1b[[E", {0, 0x3F}},
      {"ctrl+up", "\x1b[1;5A", {0, 0x8D}},
      {"ctrl+down", "\x1b[1;5B", {0, 0x91}},
      {"ctrl+left", "\x1b[1;5D", {0, 0x73}},
      {"ctrl+right", "\x1b[1;5C", {0, 0x74}},
      {"ctrl+home", "\x1b[1;5H", {0, 0x77}},
      {"ctrl+end", "\x1b[1;5F", {0, 0x75}},
      {"ctrl+pgup", "\x1b[5;5~", {0, 0x84}},
      {"ctrl+pgdn", "\x1b[6;5~", {0, 0x76}},
      {"ctrl+del", "\x1b[3;5~", {0, 0x93}},
      {"ctrl+shift+up", "\x1b[1;6A", {0, 0x8D}},
      {"shift+up is up", "\x1b[1;2A", {0, 0x48}},
      {"old xterm ctrl+up", "\x1bO5A", {0, 0x8D}},
      {"rxvt ctrl+up", "\x1bOa", {0, 0x8D}},
      {"rxvt ctrl+right", "\x1bOc", {0, 0x74}},
      {"ctrl+f5 is f5", "\x1b[15;5~", {0, 0x3F}},
      {"unknown csi dropped", "\x1b[99~x", {'x'}},
      {"unknown final dropped", "\x1b[1;5Zx", {'x'}},
      {"esc then letter", "\x1bx", {27, 'x'}},
      {"keys in a row", "a\x1b[Ab", {'a', 0, 0x48, 'b'}},
      {"nul ignored", std::string("\0a", 2), {'a'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.codes) << c.name;
}

TEST(KeyDecoder, UnfinishedSequenceWaitsUnlessFinal) {
  // Each of these could still grow into a known key.
  const std::string prefixes[] = {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO",
                                  "\x1b[["};
  for (const std::string& p : prefixes) {
    auto* b = reinterpret_cast<const uint8_t*>(p.data());
    KeyDecode k = decode_key(b, p.size(), 0);
    // Using 0 bytes tells the caller to keep them and try again when more have arrived.
    EXPECT_EQ(k.consumed, 0) << "prefix of " << p.size() << " bytes should wait";
    KeyDecode f = decode_key(b, p.size(), 1);
    // Once input is final, the whole prefix is used up, so "\x1b[1;5" uses all 5 bytes and nothing
    // is left to be read as typed text.
    EXPECT_EQ(f.consumed, static_cast<int>(p.size() == 1 ? 1 : p.size()));
  }
  // A lone ESC decided after the pause is Esc.
  auto* esc = reinterpret_cast<const uint8_t*>("\x1b");
  KeyDecode k = decode_key(esc, 1, 1);
  ASSERT_EQ(k.count, 1);
  EXPECT_EQ(k.codes[0], 27);
}

TEST(KeyDecoder, ControlByteInsideASequenceIsKept) {
  // ESC [ then Enter: the sequence was not one; Enter still arrives.
  EXPECT_EQ(decode_all("\x1b[\r"), (std::vector<int>{13}));
}

}  // namespace
