// Time for waits and pacing: whole seconds from a monotonic clock, as the
// DOS clock gave them (the time of day in seconds), and milliseconds for
// pauses shorter than a second.
// State: none. Calls: POSIX only.
#pragma once

#include <cstdint>

// Seconds since an arbitrary fixed point; never goes back.
int64_t clock_seconds();

// Milliseconds since an arbitrary fixed point; never goes back.
int64_t clock_milliseconds();
