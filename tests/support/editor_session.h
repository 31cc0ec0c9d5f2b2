// One run of the kit's editor in a folder of its own, for end-to-end tests:
// the folder holds the data files (EditorFolder), ZODI_BASE points there and
// the editor runs there under a pseudo-terminal. Helpers wait for screen
// text, type keys, and end the run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

namespace zodi_test {

class EditorSession {
 public:
  // without: data files left out of the folder.
  explicit EditorSession(const std::vector<std::string>& without = {}) : folder_(without) {}

  EditorFolder& folder() { return folder_; }
  PtyRunner& run() { return run_; }
  const ScreenModel& screen() const { return run_.screen(); }

  // Columns the terminal draws ambiguous-width characters in (before start).
  void set_ambiguous_width(int columns) { ambiguous_width_ = columns; }

  // Runs this program instead of the kit's zodi (a build of it for fault
  // tests); empty: the kit's.
  void use_program(const std::string& path) { program_ = path; }

  // Runs the editor as this user and group (a test run as root). The
  // program is run from a copy that user can reach: the build may lie
  // below a folder only its owner may enter.
  void run_as(int uid, int gid) {
    uid_ = uid;
    gid_ = gid;
  }

  // Writes the configuration file (zodi.cfg) with these lines.
  void configure(const std::vector<std::string>& lines);

  // Starts the editor with the arguments; env is added to its environment.
  bool start(const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env = {});

  // Waits for text on the screen (a failed wait prints the screen).
  bool wait_for(const std::string& text, int timeout_ms = 5000);

  void type(const std::string& keys) { run_.send(keys); }

  // Types keys, then waits for text.
  bool type_and_wait(const std::string& keys, const std::string& text, int timeout_ms = 5000);

  // Waits for the editor to end; its exit status (-1 after a time-out).
  int finish(int timeout_ms = 10000) { return run_.wait_exit(timeout_ms); }

 private:
  EditorFolder folder_;
  PtyRunner run_;
  int ambiguous_width_ = 1;
  std::string program_;
  int uid_ = -1, gid_ = -1;
  std::unique_ptr<TempDir> program_copy_;  // for run_as

  std::string program_for_user(const std::string& program);
};

}  // namespace zodi_test

namespace zodi_test {

// A catalogue text as a terminal draws it: the editor gives every two-byte
// character two columns, so where the terminal draws one (ambiguous-width
// characters such as ■ ◆ □ ↑ → on a terminal that draws them narrow) a
// space follows it. Half-width katakana stay one column.
std::string as_drawn(const std::string& utf8, int ambiguous_width = 1);

// Message n of the kit's catalogue as the screen shows it: UTF-8, the ANSI
// sequences removed, ".CR" and the rest cut, blanks at both ends trimmed.
// Empty when there is no such message.
std::string kit_message(int n);

// The texts message n puts on the screen, one for each cursor placement it
// holds (blanks at both ends trimmed, empty texts left out).
std::vector<std::string> kit_message_rows(int n);

// The lines of help section n of the kit's catalogue (the screen of mode n),
// as UTF-8 without the line ends. Empty when there is no such section.
std::vector<std::string> kit_help(int n);

// A format message with its conversions (%d, %ld, %s) replaced in order by
// the given texts.
std::string kit_message(int n, const std::vector<std::string>& values);

}  // namespace zodi_test
