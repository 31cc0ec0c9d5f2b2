// Fault injection at the file seam, for tests (linked from
// zodi_platform_fakes, never into the kit's programs). It puts a table in
// place of file_calls that counts the calls that can fail on a real system
// (open, close, read, write, pread, pwrite, fsync, datasync, truncate,
// allocate, copy_range, rename, unlink, chmod, chown, set_times; seeks and
// stats pass uncounted) and makes the Nth counted call after arming fail,
// once, with the errno such a failure gives (ENOSPC for what allocates
// room, EIO otherwise), or ends the process with SIGKILL just before it, as
// a crash or a power cut would.
// A test loops over N = 1, 2, ... until the operation no longer reaches the
// Nth call, checking after each run that nothing was left half done.
//
// State: the counter, the armed call and kind, whether it fired and which
// call it was (atomics: the arming may come from a signal handler), the
// table that was in use before, and a descriptor to report to.
// Calls: file_calls, POSIX.
#pragma once

constexpr int FAULT_FAIL = 0;       // the call fails, later calls work
constexpr int FAULT_CRASH = 1;      // the process is killed before the call
constexpr int FAULT_FAIL_FROM = 2;  // the call and every counted one after it fail (a disk gone)

// Puts the counting table in place (nothing armed yet); again: no effect.
void file_faults_install();
// Puts back the table that was in use before.
void file_faults_remove();

// Counting starts again from 0; the nth counted call faults (nth >= 1).
// Safe to call from a signal handler.
void file_faults_arm(long nth, int kind);
// No call faults any more; the counter stops. Signal-safe.
void file_faults_disarm();
// 1 once the armed call has faulted.
int file_faults_fired();
// The name of the call that faulted ("write", "rename", ...), "" before.
const char* file_faults_fired_call();

// When the fault fires, a line "N NAME\n" is written to fd (a descriptor
// outside the seam, for a test in another process); -1: none.
void file_faults_report_to(int fd);
