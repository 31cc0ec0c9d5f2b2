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
// and, on its own or beside the fault,
//   ZODI_FILE_TRACE=path       every open, change, sync, rename, unlink and
//                              close that succeeds is written there, a line
//                              each (see trace_line), so that a test can
//                              check what was forced to the disk and when
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "platform/file_calls.h"
#include "platform/file_faults.h"

namespace {

// ---- the trace -------------------------------------------------------------
// Lines, with absolute paths (the folder resolved, the last name as given):
//   open FD PATH     a file opened       opendir FD PATH  a folder opened
//   change FD        written, cut or given room
//   sync FD          fsync or fdatasync  close FD
//   rename FROM TO   unlink PATH

int trace_fd = -1;
FileCalls traced;  // the table the trace passes the calls on to

void trace_line(const char* format, ...) {
  char line[3 * PATH_MAX];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n <= 0) return;
  if (n >= static_cast<int>(sizeof line)) n = static_cast<int>(sizeof line) - 1;
  // One write per line on an O_APPEND descriptor outside the seam.
  (void)!write(trace_fd, line, static_cast<size_t>(n));
}

// path with its folder resolved: the same name however the program spelt it.
const char* absolute(const char* path, char* out) {
  char folder[PATH_MAX];
  const char* slash = std::strrchr(path, '/');
  std::string_view dir = slash ? std::string_view(path, static_cast<size_t>(slash - path)) : ".";
  if (dir.empty()) dir = "/";
  std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(dir.size()), dir.data());
  char resolved[PATH_MAX];
  if (!realpath(folder, resolved)) std::snprintf(resolved, sizeof resolved, "%s", folder);
  std::snprintf(out, 2 * PATH_MAX, "%s/%s", resolved, slash ? slash + 1 : path);
  return out;
}

int t_open(const char* path, int flags, mode_t mode) {
  int fd = traced.open(path, flags, mode);
  if (fd >= 0) {
    char name[2 * PATH_MAX];
    if (flags & O_DIRECTORY) {
      char resolved[PATH_MAX];
      trace_line("opendir %d %s\n", fd, realpath(path, resolved) ? resolved : path);
    } else {
      trace_line("open %d %s\n", fd, absolute(path, name));
    }
  }
  return fd;
}
int t_close(int fd) {
  int rc = traced.close(fd);
  trace_line("close %d\n", fd);  // the descriptor is gone whatever close says
  return rc;
}
ssize_t t_write(int fd, const void* buf, size_t n) {
  ssize_t w = traced.write(fd, buf, n);
  if (w > 0) trace_line("change %d\n", fd);
  return w;
}
ssize_t t_pwrite(int fd, const void* buf, size_t n, off_t offset) {
  ssize_t w = traced.pwrite(fd, buf, n, offset);
  if (w > 0) trace_line("change %d\n", fd);
  return w;
}
int t_fsync(int fd) {
  int rc = traced.fsync(fd);
  if (rc == 0) trace_line("sync %d\n", fd);
  return rc;
}
int t_datasync(int fd) {
  int rc = traced.datasync(fd);
  if (rc == 0) trace_line("sync %d\n", fd);
  return rc;
}
int t_truncate(int fd, off_t length) {
  int rc = traced.truncate(fd, length);
  if (rc == 0) trace_line("change %d\n", fd);
  return rc;
}
int t_allocate(int fd, off_t length) {
  int rc = traced.allocate(fd, length);
  if (rc == 0) trace_line("change %d\n", fd);
  return rc;
}
ssize_t t_copy_range(int in, off_t* in_offset, int out, off_t* out_offset, size_t n) {
  ssize_t w = traced.copy_range(in, in_offset, out, out_offset, n);
  if (w > 0) trace_line("change %d\n", out);
  return w;
}
int t_rename(const char* from, const char* to) {
  char a[2 * PATH_MAX], b[2 * PATH_MAX];
  absolute(from, a);
  absolute(to, b);
  int rc = traced.rename(from, to);
  if (rc == 0) trace_line("rename %s %s\n", a, b);
  return rc;
}
int t_unlink(const char* path) {
  char a[2 * PATH_MAX];
  absolute(path, a);
  int rc = traced.unlink(path);
  if (rc == 0) trace_line("unlink %s\n", a);
  return rc;
}

void trace_install(const char* path) {
  trace_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (trace_fd < 0) return;
  traced = file_calls;
  FileCalls t = traced;
  t.open = t_open;
  t.close = t_close;
  t.write = t_write;
  t.pwrite = t_pwrite;
  t.fsync = t_fsync;
  t.datasync = t_datasync;
  t.truncate = t_truncate;
  t.allocate = t_allocate;
  t.copy_range = t_copy_range;
  t.rename = t_rename;
  t.unlink = t_unlink;
  file_calls = t;
}

// ---- the fault ---------------------------------------------------------------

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
    if (const char* trace = std::getenv("ZODI_FILE_TRACE")) trace_install(trace);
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
