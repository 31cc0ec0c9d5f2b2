// paired-timer: times two commands in turn, as pairs, and gives the median
// of each and the median of their ratios, so that a machine busy with other
// work slows both sides of a pair alike and the ratio stays fair.
//
//   paired-timer PAIRS OUT_A OUT_B -- COMMAND_A... -- COMMAND_B...
//
// Prints "A_MS B_MS RATIO CPU_A_MS CPU_B_MS CPU_RATIO": elapsed time, then
// the processor time (user and system) each command took, which waiting
// for a disk does not count and a busy machine disturbs less.
//
// Before each run its output file (OUT_A, OUT_B) is removed, so that every
// run writes a new file, as a user's does. A command's standard error goes
// to /dev/null; one that fails ends the timing with status 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

struct Times {
  double elapsed;
  double cpu;
};

Times run(char** argv, const char* out) {
  unlink(out);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int status = 0;
  rusage usage{};
  bool ok = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0 &&
            wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!ok) {
    std::fprintf(stderr, "paired-timer: %s failed\n", argv[0]);
    std::exit(1);
  }
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {std::chrono::duration<double>(end - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr, "usage: paired-timer PAIRS OUT_A OUT_B -- COMMAND_A... -- COMMAND_B...\n");
    return 2;
  }
  int pairs = std::atoi(argv[1]);
  int split = 5;
  while (split < argc && std::strcmp(argv[split], "--") != 0) split++;
  if (pairs < 1 || split == 5 || split >= argc - 1) {
    std::fprintf(stderr, "paired-timer: give a number of pairs and two commands\n");
    return 2;
  }
  argv[split] = nullptr;
  char** a = argv + 5;
  char** b = argv + split + 1;
  std::vector<double> ta, tb, ratio, ca, cb, cpu_ratio;
  for (int i = 0; i < pairs; i++) {
    Times x = run(a, argv[2]);
    Times y = run(b, argv[3]);
    ta.push_back(x.elapsed);
    tb.push_back(y.elapsed);
    ratio.push_back(y.elapsed / x.elapsed);
    ca.push_back(x.cpu);
    cb.push_back(y.cpu);
    if (x.cpu > 0) cpu_ratio.push_back(y.cpu / x.cpu);
  }
  std::printf("%.2f ms %.2f ms %.2f %.2f ms %.2f ms %.2f\n", median(ta) * 1e3, median(tb) * 1e3, median(ratio),
              median(ca) * 1e3, median(cb) * 1e3, cpu_ratio.empty() ? 0.0 : median(cpu_ratio));
  return 0;
}
