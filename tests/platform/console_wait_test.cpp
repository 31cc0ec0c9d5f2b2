// Waiting on the console with standard input a pipe: keys the writer has
// put in the pipe but the console has not read yet are waiting keys, even
// for a wait of no time at all (the editor's idle work, which forces the
// journal to the disk, must not run between keys typed ahead); an empty
// pipe is no key, and a look at it leaves a wake for the wait that
// follows; a closed one is the end of input.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/clock.h"
#include "platform/console_in.h"

namespace {

TEST(ConsoleWait, KeysInThePipeAreWaitingEvenForNoTime) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(dup2(p[0], STDIN_FILENO), STDIN_FILENO);
  close(p[0]);
  ASSERT_EQ(console_in_open(), 0);

  EXPECT_EQ(console_wait(0), 0) << "an empty pipe";
  ASSERT_EQ(write(p[1], "ab", 2), 2);
  EXPECT_EQ(console_wait(0), 1) << "two keys written, none read yet";
  EXPECT_EQ(console_getch(), 'a');
  EXPECT_EQ(console_wait(0), 1);
  EXPECT_EQ(console_getch(), 'b');
  EXPECT_EQ(console_wait(0), 0);
  EXPECT_EQ(console_wait(20), 0) << "a time-out with nothing typed";

  // A wake (a byte from the device, say) that comes while nothing is typed
  // ends the next wait at once; a look at the keys in between keeps it.
  console_wake();
  EXPECT_EQ(console_wait(0), 0);
  int64_t start = clock_milliseconds();
  EXPECT_EQ(console_wait(20000), 0);
  EXPECT_LT(clock_milliseconds() - start, 10000) << "the wake was lost";

  close(p[1]);
  EXPECT_EQ(console_wait(0), 1) << "the end of input";
  EXPECT_EQ(console_input_ended(), 1);
}

}  // namespace
