// The fault loops' shared pieces: the kit's programs built with the file
// fault injector (fault_env.cpp), the environment that arms it for one
// run, what its report says, and the files a replacement may leave beside
// its target. A loop runs an operation with the Nth file call failing (or
// the program killed there), for N = 1, 2, ... until the operation no
// longer reaches the Nth call, and checks after each run that nothing was
// left half done.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fault_test {

// The call fails once; the program is killed there; or the call and every
// one after it fail (the disk gone).
enum class Kind { kFail, kCrash, kFailFrom };

inline const char* kind_name(Kind k) {
  return k == Kind::kFail ? "failing" : k == Kind::kCrash ? "killed at" : "every call failing from";
}

// More calls than any operation of these tests makes: a loop that gets
// here does not end.
constexpr long kMaxCalls = 480;

// The faulting build of a kit program.
inline std::string faulty(const std::string& program) {
  return std::string(ZODI_FAULTY_DIR) + "/" + program + "-faults";
}

// The environment for a run whose nth counted file call faults; armed at
// the start or by SIGUSR1 (SIGUSR2 disarms); the report goes to report.
inline std::map<std::string, std::string> fault_env(long n, Kind kind, const std::string& report, bool by_signal) {
  return {{"ZODI_FAULT_AT", std::to_string(n)},
          {"ZODI_FAULT_KIND", kind == Kind::kFail ? "fail" : kind == Kind::kCrash ? "crash" : "fail-from"},
          {"ZODI_FAULT_ARM", by_signal ? "signal" : "start"},
          {"ZODI_FAULT_REPORT", report}};
}

// The fault the report names ("N CALL"), or "" when none fired.
inline std::string fired(const std::string& report) {
  std::string text = zodi_test::read_file(report);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Files a replacement made beside its target and left there.
inline std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> out;
  for (const std::string& n : zodi_test::names_in(dir)) {
    if (n.find(".zodi-new-") != std::string::npos || n.find(".zodi-old-") != std::string::npos) out.push_back(n);
  }
  return out;
}

// Starting programs one at a time, so that no runner's terminal, opened
// while another thread forks, is inherited by that other program.
inline std::mutex& start_lock() {
  static std::mutex m;
  return m;
}

// The loop: run(n) for n = 1, 2, ..., a batch of runs at a time on
// threads (each run is a program of its own in a folder of its own, and
// mostly waits), then check(n, outcome) for each in order on this thread;
// check says whether the run reached its fault. The loop ends after the
// first run that did not, or at the first failed check.
template <class Outcome, class Run, class Check>
void fault_loop(Run run, Check check) {
  constexpr long kBatch = 8;
  for (long base = 1; base < kMaxCalls; base += kBatch) {
    std::vector<Outcome> outcomes(kBatch);
    std::vector<std::thread> threads;
    for (long i = 0; i < kBatch; ++i) threads.emplace_back([&, i] { outcomes[i] = run(base + i); });
    for (std::thread& t : threads) t.join();
    for (long i = 0; i < kBatch; ++i) {
      bool reached = check(base + i, outcomes[i]);
      if (!reached || testing::Test::HasFailure()) return;
    }
  }
  ADD_FAILURE() << "the loop does not end: more than " << kMaxCalls << " calls";
}

inline std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

// A failed removal, or a kill, may leave a replacement's file beside its
// target; nothing else may.
inline bool leftovers_allowed(Kind kind, const std::string& fault) {
  return kind != Kind::kFail || fault.find(" unlink") != std::string::npos;
}

}  // namespace fault_test
