// zodi-editoridle KIT BOOK SECONDS: the editor's CPU while it waits, in a
// pseudo-terminal as a user runs it: the main screen without the device,
// the main screen with the device on (its keys read, nothing attached to
// the line), and cell entry with a chord waiting for its time-out. Prints
// "case percent" lines: the share of one core the editor used over
// SECONDS, from the time its threads ran.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <dirent.h>
#include <unistd.h>

#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

namespace {

// Nanoseconds the process's threads have run, from the scheduler's own
// count (/proc/PID/task/*/schedstat), far finer than the clock ticks of
// /proc/PID/stat.
long long cpu_ns(pid_t pid) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(tasks.c_str());
  if (d == nullptr) return -1;
  long long total = 0;
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    FILE* f = std::fopen((tasks + "/" + e->d_name + "/schedstat").c_str(), "r");
    if (f == nullptr) continue;
    long long ran = 0;
    if (std::fscanf(f, "%lld", &ran) == 1) total += ran;
    std::fclose(f);
  }
  closedir(d);
  return total;
}

// One case: the editor started on a copy of the book with these
// configuration lines, the keys typed, then SECONDS of waiting measured.
double idle_percent(const std::string& kit, const std::string& book, const std::string& config,
                    const std::string& keys, int seconds) {
  zodi_test::TempDir dir;
  for (const char* f : {"zodi.msg", "zodi.kgs", "zodi.dic", "zodikey.dic", "zodikan.dic"}) {
    if (!zodi_test::copy_file_bytes(kit + "/" + f, dir.file(f))) return -1;
  }
  if (!zodi_test::copy_file_bytes(book, dir.file("book.zdi")) || !zodi_test::write_file(dir.file("zodi.cfg"), config)) {
    return -1;
  }
  zodi_test::PtyRunner run;
  zodi_test::RunOptions o;
  o.program = kit + "/zodi";
  o.args = {"book.zdi"};
  o.env["ZODI_BASE"] = dir.file("zodi.");
  o.cwd = dir.path();
  if (!run.start(o)) return -1;
  run.pump(3000);  // started, the book loaded and shown, the device line quiet
  if (std::getenv("IDLE_TRACE")) std::fprintf(stderr, "%s\n", run.screen().text().c_str());
  if (!keys.empty()) {
    run.send(keys);
    run.pump(300);
  }
  long long before = cpu_ns(run.pid());
  sleep(static_cast<unsigned>(seconds));
  long long after = cpu_ns(run.pid());
  run.signal(SIGKILL);
  run.wait_exit(5000);
  if (before < 0 || after < 0) return -1;
  return 100.0 * static_cast<double>(after - before) / 1e9 / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: zodi-editoridle KIT BOOK SECONDS\n");
    return 2;
  }
  std::string kit = argv[1];
  std::string book = argv[2];
  int seconds = std::atoi(argv[3]);
  const std::string device = "-x=1\r\n-y=1\r\n-z=40\r\n";
  std::printf("main_no_device %.3f\n", idle_percent(kit, book, "", "", seconds));
  std::printf("main_device %.3f\n", idle_percent(kit, book, device, "", seconds));
  // A chord begun in cell entry, its time-out long enough to outlast the wait.
  std::printf("chord_waiting %.3f\n", idle_percent(kit, book, device + "-a=1000000\r\n", "\tf", seconds));
  return 0;
}
