// The far end of an emulated serial port: a pseudo-terminal's bytes count
// as unsent until its peer has read them, from the moment they are written.
#include "platform/com_far_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Bytes written to the master reach the slave's input through the kernel's
// work queue; asked at once, the far end must still count them (zodiemb
// closes the master when nothing is unsent, which would lose them).
TEST(ComFarEnd, BytesJustWrittenToAPtyAreUnsentUntilRead) {
  setenv("ZODI_COM1", "pty", 1);
  unsetenv("ZODI_COM1_PTY_LINK");
  ComFarEnd end{};
  com_open(end, 1);
  ASSERT_EQ(end.kind, COM_PTY);
  ASSERT_GE(end.hold_fd, 0);
  int missed = 0;
  for (int i = 0; i < 3000; i++) {
    ASSERT_EQ(write(end.fd, "ab", 2), 2);
    if (!com_unsent(end)) missed++;
    char b[8];
    int got = 0;
    while (got < 2) {
      ssize_t n = read(end.hold_fd, b, sizeof b);  // the slave: VMIN 0, VTIME 0
      if (n > 0) got += static_cast<int>(n);
    }
    EXPECT_FALSE(com_unsent(end)) << "read by the peer, at round " << i;
  }
  EXPECT_EQ(missed, 0) << "rounds where written bytes did not count as unsent";
  com_close(end);
  unsetenv("ZODI_COM1");
}

}  // namespace
