// The pseudo-terminal runner (see pty_runner.h).
#include "tests/support/pty_runner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <utmp.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Runs a program on the slave side of a pseudo-terminal and drives it from the master side. start
// builds the environment, forks and executes; from then on output comes in through read_once,
// which adds it to output_ and screen_ and types the screen's replies back. The waiting calls loop
// over read_once and reap until their condition, the deadline or the program's end. No thread
// reads in the background, so output is taken in only while such a call runs.
extern char** environ;

namespace zodi_test {

namespace keys {
// A table is needed because the codes follow no single pattern: F5 ends in 15~, F6 in 17~. Numbers
// outside 1 to 10 give an empty string.
std::string F(int n) {
  static const char* const codes[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~",
                                      "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  return n >= 1 && n <= 10 ? codes[n - 1] : "";
}
}  // namespace keys

namespace {

long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Later steps win: inherited variables, the fixed settings, unset_env, then env. A name in both
// unset_env and env is therefore set, and unset_env can remove even TERM.
std::vector<std::string> build_env(const RunOptions& o) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  // Variables of another run must not leak in.
  for (const char* v : {"ZODI_BASE", "ZODI_COM1", "ZODI_COM2", "ZODI_COM3", "ZODI_COM4", "COMSPEC"})
    env.erase(v);
  env["TERM"] = "xterm";
  env["ZODI_CODESET"] = "utf8";
  for (const std::string& v : o.unset_env) env.erase(v);
  for (const auto& [k, v] : o.env) env[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

}  // namespace

PtyRunner::~PtyRunner() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    reap(0);
  }
  if (master_ >= 0) close(master_);
  if (pipe_in_ >= 0) close(pipe_in_);
}

// True means the fork worked, not that the program runs. A child that fails later shows in
// wait_exit: 124 for the user or group, 125 for the terminal, 126 for the folder, 127 for execve.
bool PtyRunner::start(const RunOptions& o) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(o.rows);
  ws.ws_col = static_cast<unsigned short>(o.columns);
  int pipefd[2] = {-1, -1};
  if (o.stdin_pipe && pipe(pipefd) != 0) return false;
  std::vector<std::string> env = build_env(o);
  std::vector<char*> envp;
  // The pointers lead into the strings of env, so that vector must not change before execve.
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_s;
  argv_s.push_back(o.program);
  for (const std::string& a : o.args) argv_s.push_back(a);
  std::vector<char*> argv;
  for (std::string& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);

  screen_.set_ambiguous_width(o.ambiguous_width);
  answers_reports_ = o.answers_reports;
  // The modes are taken before the program starts, so that a test can
  // compare them with what the program leaves behind.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return false;
  tcgetattr(slave, &initial_);
  pid_t pid = fork();
  if (pid < 0) {
    close(slave);
    return false;
  }
  if (pid == 0) {
    close(master_);
    // This puts the slave on standard input, output and error, so the pipe has to replace standard
    // input afterwards.
    if (login_tty(slave) != 0) _exit(125);
    if (o.stdin_pipe) {
      dup2(pipefd[0], STDIN_FILENO);
      close(pipefd[0]);
      // If the child kept this copy of the write end, it would not see the end of input after
      // close_input.
      close(pipefd[1]);
    }
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
    // The groups change first, because a process that has given up root may no longer change them.
    if (o.gid >= 0) {
      gid_t group = static_cast<gid_t>(o.gid);
      if (setgroups(1, &group) != 0 || setgid(group) != 0) _exit(124);
    }
    if (o.uid >= 0 && setuid(static_cast<uid_t>(o.uid)) != 0) _exit(124);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  pid_ = pid;
  if (o.stdin_pipe) {
    close(pipefd[0]);
    pipe_in_ = pipefd[1];
  }
  // read_once reads until nothing is left; on a blocking descriptor its last read would hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Programs that other runners start later must not hold this terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  return true;
}

void PtyRunner::send(const std::string& bytes) {
  int fd = pipe_in_ >= 0 ? pipe_in_ : master_;
  size_t done = 0;
  long deadline = now_ms() + 5000;
  while (done < bytes.size() && now_ms() < deadline) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      read_once(5);  // let the program drain its output so it reads on
    }
  }
}

void PtyRunner::close_input() {
  if (pipe_in_ >= 0) {
    close(pipe_in_);
    pipe_in_ = -1;
  }
}

void PtyRunner::read_once(int ms) {
  if (master_ < 0) return;
  struct pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return;
  char buf[4096];
  for (;;) {
    ssize_t r = read(master_, buf, sizeof buf);
    if (r <= 0) break;
    std::string chunk(buf, static_cast<size_t>(r));
    output_ += chunk;
    screen_.feed(chunk);
    // The terminal answers what the program asked of it.
    std::string replies = screen_.take_replies();
    if (answers_reports_ && !replies.empty()) {
      ssize_t w = write(master_, replies.data(), replies.size());
      (void)w;
    }
  }
}

// Reads at least once, even with ms 0. On a quiet terminal pump(50) waits about 20, 20 and 10 ms.
void PtyRunner::pump(int ms) {
  long deadline = now_ms() + ms;
  do read_once(static_cast<int>(std::max(0L, std::min(20L, deadline - now_ms()))));
  while (now_ms() < deadline);
}

bool PtyRunner::wait_for(const std::string& text, int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    read_once(10);
    if (screen_.contains(text)) return true;
    if (now_ms() >= deadline) return false;
    if (pid_ > 0) reap(WNOHANG);
    if (pid_ <= 0) {
      // Output written just before the program ended may still be in the terminal, so it is read
      // before the final answer.
      read_once(50);
      return screen_.contains(text);
    }
  }
}

bool PtyRunner::wait_output(const std::string& text, int timeout_ms, size_t from) {
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    read_once(10);
    if (output_.find(text, from) != std::string::npos) return true;
    if (now_ms() >= deadline) return false;
    if (pid_ > 0) reap(WNOHANG);
    if (pid_ <= 0) {
      read_once(50);
      return output_.find(text, from) != std::string::npos;
    }
  }
}

void PtyRunner::reap(int options) {
  int st = 0;
  pid_t r = waitpid(pid_, &st, options);
  if (r == pid_) {
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    // Once collected, the number may go to another process, so no later kill may use it.
    pid_ = -1;
  }
}

int PtyRunner::wait_exit(int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  while (pid_ > 0) {
    read_once(10);
    reap(WNOHANG);
    if (pid_ > 0 && now_ms() >= deadline) {
      kill(pid_, SIGKILL);
      reap(0);
      return -1;
    }
  }
  read_once(20);
  return status_;
}

void PtyRunner::signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

void PtyRunner::resize(int rows, int columns) {
  if (master_ < 0) return;
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel signals the terminal's foreground group
}

// The master stays open after the program ends, so the modes it left can still be read.
bool PtyRunner::terminal_modes(struct termios* out) const {
  return master_ >= 0 && tcgetattr(master_, out) == 0;
}

}  // namespace zodi_test
