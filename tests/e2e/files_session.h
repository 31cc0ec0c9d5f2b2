// An editor session for the file menu's end-to-end tests: a folder set up
// as the editor's base holding the test's documents, the real zodi under a
// pseudo-terminal started on doc.zdi in that folder, and waits for the
// catalogue's messages (formatted with the values the editor passes) in the
// program's output from a moving mark on, so that a message shown again
// later is waited for again.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/editor_session.h"
#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

namespace files_e2e {

using zodi_test::EditorFolder;
using zodi_test::PtyRunner;
using zodi_test::RunOptions;

// n copies of a unit: cells of a line, or whole lines.
inline std::string repeated(int n, const std::string& unit) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}
inline std::string cells(int n, const char* cell = "A ") { return repeated(n, cell); }

// A 64-byte header with the given fields, then the body.
inline std::string document(const std::string& body, int cells_per_line = 32,
                            int lines_per_page = 18, int page_count = 1) {
  return zodi_test::make_document(body, cells_per_line, lines_per_page, page_count);
}

class Session {
 public:
  EditorFolder folder;
  PtyRunner run;

  std::string path(const std::string& name) const { return folder.file(name); }
  std::string doc() const { return zodi_test::read_file(path("doc.zdi")); }
  void put(const std::string& name, const std::string& bytes) const {
    zodi_test::write_file(path(name), bytes);
  }

  // Starts zodi on doc.zdi (which the test has written) with more arguments
  // after the name, and waits for the edit screen's title.
  bool start(const std::vector<std::string>& more = {},
             const std::map<std::string, std::string>& env = {}) {
    RunOptions o;
    o.program = zodi_test::kit_program("zodi");
    o.args = {"doc.zdi"};
    for (const std::string& a : more) o.args.push_back(a);
    o.cwd = folder.path();
    o.env = env;
    o.env["ZODI_BASE"] = folder.base();
    if (!run.start(o)) return false;
    return expect(2);
  }

  // Waits for text in the output after the mark and moves the mark past it.
  bool expect_text(const std::string& text, int timeout_ms = 5000) {
    if (text.empty()) return false;
    long waited = 0;
    for (;;) {
      size_t at = run.output().find(text, mark_);
      if (at != std::string::npos) {
        mark_ = at + text.size();
        return true;
      }
      if (waited >= timeout_ms || !run.running()) {
        run.pump(50);
        at = run.output().find(text, mark_);
        if (at != std::string::npos) mark_ = at + text.size();
        return at != std::string::npos;
      }
      run.pump(10);
      waited += 10;
    }
  }
  bool expect(int n, const std::vector<std::string>& args = {}) {
    return expect_text(zodi_test::kit_message(n, args));
  }
  // 1 when text shows up after the mark within ms (the mark stays).
  bool shows(const std::string& text, int ms = 300) {
    run.pump(ms);
    return run.output().find(text, mark_) != std::string::npos;
  }

  void keys(const std::string& k) { run.send(k); }
  // Types a line at a prompt.
  void line(const std::string& text) { run.send(text + "\r"); }

  // Enters the file menu from the edit screen.
  bool menu() {
    keys(zodi_test::keys::F(6));
    return expect(6) && expect(21);
  }

  // Saves with F8 and ends the editor with Esc; true when it ended.
  bool save_and_quit() {
    keys(zodi_test::keys::F(8));
    if (!expect(8)) return false;
    return quit();
  }
  // Ends with Esc (no changes to write back); true when it ended.
  bool quit() {
    run.pump(100);
    keys(zodi_test::keys::kEsc);
    return run.wait_exit(5000) == 0;
  }
  // Ends with Esc and discards the changes at the end-of-editing question.
  bool discard_and_quit() {
    run.pump(100);
    keys(zodi_test::keys::kEsc);
    if (!expect(9)) return false;
    run.pump(100);
    keys(zodi_test::keys::kEsc);
    return run.wait_exit(5000) == 0;
  }

 private:
  size_t mark_ = 0;
};

}  // namespace files_e2e
