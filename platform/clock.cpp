// Monotonic time (see clock.h).
#include "platform/clock.h"

#include <time.h>

int64_t clock_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The fraction is dropped, so 1.9 to 2.0 counts as one second.
  return static_cast<int64_t>(ts.tv_sec);
}

int64_t clock_milliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widening first keeps the product 64-bit; 2 s and 5,999,999 ns give 2005.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
