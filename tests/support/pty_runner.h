// Runs a built program under a pseudo-terminal, the way a user runs it:
// scripted keys go in, the output feeds a ScreenModel, and the test waits
// for text with a time-out (never a fixed sleep). The environment starts
// from the test's own, with ZODI_CODESET=utf8 and TERM=xterm, and the
// variables the test adds (ZODI_BASE, ZODI_COM1, ...).
//
// A runner that is destroyed while its program still runs ends it (SIGKILL
// to that process only) and reaps it, so no test leaves a process behind.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/screen_model.h"

namespace zodi_test {

// Keys as the terminal sends them (xterm), for scripts.
namespace keys {
inline constexpr const char* kEnter = "\r";
inline constexpr const char* kEsc = "\x1b";
inline constexpr const char* kTab = "\t";
inline constexpr const char* kBackspace = "\x7f";
inline constexpr const char* kCtrlJ = "\n";
inline constexpr const char* kCtrlQ = "\x11";
inline constexpr const char* kUp = "\x1b[A";
inline constexpr const char* kDown = "\x1b[B";
inline constexpr const char* kRight = "\x1b[C";
inline constexpr const char* kLeft = "\x1b[D";
inline constexpr const char* kHome = "\x1b[H";
inline constexpr const char* kEnd = "\x1b[F";
inline constexpr const char* kPgUp = "\x1b[5~";
inline constexpr const char* kPgDn = "\x1b[6~";
inline constexpr const char* kIns = "\x1b[2~";
inline constexpr const char* kDel = "\x1b[3~";
inline constexpr const char* kCtrlUp = "\x1b[1;5A";
inline constexpr const char* kCtrlDown = "\x1b[1;5B";
inline constexpr const char* kCtrlLeft = "\x1b[1;5D";
inline constexpr const char* kCtrlRight = "\x1b[1;5C";
inline constexpr const char* kCtrlHome = "\x1b[1;5H";
inline constexpr const char* kCtrlEnd = "\x1b[1;5F";
inline constexpr const char* kCtrlPgUp = "\x1b[5;5~";
inline constexpr const char* kCtrlPgDn = "\x1b[6;5~";
inline constexpr const char* kCtrlDel = "\x1b[3;5~";
// F1 to F10 (n from 1).
std::string F(int n);
}  // namespace keys

struct RunOptions {
  std::string program;                      // path of the program
  std::vector<std::string> args;            // arguments after the program name
  std::map<std::string, std::string> env;   // added to (or replacing in) the environment
  std::vector<std::string> unset_env;       // removed from the environment
  std::string cwd;                          // working folder (empty: the test's)
  bool stdin_pipe = false;                  // keys through a pipe instead of the terminal
  int uid = -1, gid = -1;                   // run as this user and group (a test run as root)
  int ambiguous_width = 1;                  // columns the terminal draws ■ ◆ □ ... in
  bool answers_reports = true;              // the terminal answers cursor position requests
  int rows = 25, columns = 80;              // the size the terminal tells (the model stays 80 x 25)
};

class PtyRunner {
 public:
  PtyRunner() = default;
  ~PtyRunner();
  PtyRunner(const PtyRunner&) = delete;
  PtyRunner& operator=(const PtyRunner&) = delete;

  // Starts the program. false when it could not be started.
  bool start(const RunOptions& options);

  // Types bytes (to the terminal, or to the pipe with stdin_pipe).
  void send(const std::string& bytes);
  // Ends the input pipe (stdin_pipe only): the program sees the end of input.
  void close_input();

  // Reads what the program printed within ms milliseconds into the screen.
  void pump(int ms);
  // Waits until the screen shows text; false after timeout_ms.
  bool wait_for(const std::string& text, int timeout_ms = 5000);
  // Waits until the raw output (from byte from on) contains text.
  bool wait_output(const std::string& text, int timeout_ms = 5000, size_t from = 0);
  // Waits for the program to end: its exit status, or -1 after timeout_ms
  // (the program is then killed), or 128+signal when a signal ended it.
  int wait_exit(int timeout_ms = 5000);
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Sends a signal to the program.
  void signal(int sig);

  // Gives the terminal a new size (the program gets SIGWINCH); the screen
  // model stays 80 x 25.
  void resize(int rows, int columns);

  // The terminal's current modes (the program's restore shows here).
  bool terminal_modes(struct termios* out) const;
  // The modes the terminal had when the program started.
  const struct termios& initial_modes() const { return initial_; }

  const ScreenModel& screen() const { return screen_; }
  const std::string& output() const { return output_; }

 private:
  void read_once(int ms);
  void reap(int options);

  int master_ = -1;
  int pipe_in_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  bool answers_reports_ = true;
  struct termios initial_ {};
  ScreenModel screen_;
  std::string output_;
};

}  // namespace zodi_test
