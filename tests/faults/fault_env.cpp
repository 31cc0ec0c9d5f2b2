// Fault injection in a program of the kit, set from its environment. The
// fault tests build each program a second time with this file (as
// NAME-faults in build/tests/faulty); the kit's own programs never carry
// it. Before main runs, it puts the counting table of platform/file_faults
// in place and reads:
//   ZODI_FAULT_AT=N            the Nth counted file call faults
//   ZODI_FAULT_KIND=fail|crash|fail-from  the call fails (once), or the
//                              program is killed just before it, or it and
//                              every counted call after it fail
//   ZODI_FAULT_ARM=start|signal counting from the start, or from SIGUSR1
//                              (again from 0 at each one); SIGUSR2 stops it
//   ZODI_FAULT_REPORT=path     "N CALL" is written there when it fires
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_faults.h"

namespace {

long fault_at = 0;
int fault_kind = FAULT_FAIL;

void arm(int) { file_faults_arm(fault_at, fault_kind); }
void disarm(int) { file_faults_disarm(); }

void on_signal(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

struct FromEnvironment {
  FromEnvironment() {
    const char* at = std::getenv("ZODI_FAULT_AT");
    if (!at) return;
    fault_at = std::atol(at);
    const char* kind = std::getenv("ZODI_FAULT_KIND");
    if (kind && std::strcmp(kind, "crash") == 0) fault_kind = FAULT_CRASH;
    if (kind && std::strcmp(kind, "fail-from") == 0) fault_kind = FAULT_FAIL_FROM;
    if (const char* report = std::getenv("ZODI_FAULT_REPORT")) {
      // Outside the seam: the report is no file of the program's.
      file_faults_report_to(open(report, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    }
    file_faults_install();
    const char* when = std::getenv("ZODI_FAULT_ARM");
    if (when && std::strcmp(when, "signal") == 0) {
      on_signal(SIGUSR1, arm);
      on_signal(SIGUSR2, disarm);
    } else {
      arm(0);
    }
  }
} from_environment;

}  // namespace
