// The edit screens end to end: the editor from the kit, run under a
// pseudo-terminal in a folder of its own with a document written by the
// test; keys are typed as a user types them, and the test reads the screen
// and, after saving, the document's bytes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

namespace screens_test {

using namespace zodi_test::keys;

// Shift-JIS free spellings of what the screen shows, as UTF-8.
inline const std::string kI = "\xe3\x81\x84";   // い, cell "B " (dots 1 2)
inline const std::string kA = "\xe3\x81\x82";   // あ, cell "A " (dot 1)
inline const std::string kU = "\xe3\x81\x86";   // う, cell "C " (dots 1 4)

struct EditorRun {
  zodi_test::EditorFolder folder;
  zodi_test::PtyRunner run;
  std::string document;
  int ambiguous_width = 1;  // how the terminal draws ■ ◆ □ ... (set before start)
  bool answers_reports = true;  // the terminal answers cursor position requests
  std::map<std::string, std::string> env;  // added to the editor's environment

  // Writes the document (header and body) and the configuration lines, and
  // starts the editor on the document with the extra arguments.
  void start(const std::string& body, const std::string& config = "",
             std::vector<std::string> args = {}, int cells_per_line = 32,
             int lines_per_page = 18) {
    document = folder.file("doc.zdi");
    ASSERT_TRUE(zodi_test::write_file(document, zodi_test::make_document(body, cells_per_line, lines_per_page)));
    if (!config.empty()) {
      ASSERT_TRUE(zodi_test::write_file(folder.config(), config));
    }
    zodi_test::RunOptions options;
    options.program = zodi_test::kit_program("zodi");
    options.args = {document};
    for (auto& a : args) options.args.push_back(a);
    options.env["ZODI_BASE"] = folder.base();
    options.cwd = folder.path();
    options.ambiguous_width = ambiguous_width;
    options.answers_reports = answers_reports;
    for (const auto& [k, v] : env) options.env[k] = v;
    ASSERT_TRUE(run.start(options));
    ASSERT_TRUE(run.wait_output("\x1b[3;1H")) << screen();
  }

  void keys(const std::string& k) { run.send(k); }

  // The row shows text (waits for it).
  bool shows(int row, const std::string& text, int ms = 5000) {
    for (int waited = 0; waited <= ms; waited += 20) {
      if (run.screen().row(row).find(text) != std::string::npos) return true;
      run.pump(20);
    }
    return false;
  }

  // Row 3 is exactly text (waits for it).
  bool line_is(const std::string& text, int ms = 5000) {
    for (int waited = 0; waited <= ms; waited += 20) {
      if (run.screen().row(3) == text) return true;
      run.pump(20);
    }
    return false;
  }

  // The position report ("/") shows page, line and column (from 1).
  bool at(int page, int line, int column) {
    keys("/");
    std::string want = "P" + std::to_string(page) + "-L" + std::to_string(line) + "-C" + std::to_string(column);
    return shows(2, want);
  }

  // Saves (F8), ends (Esc) and returns the document's body.
  std::string save_and_quit() {
    keys(F(8));
    run.pump(200);
    keys(kEsc);
    EXPECT_EQ(run.wait_exit(10000), 0) << screen();
    return body();
  }

  // Ends without saving (Esc, then Esc at the question if one comes).
  void quit() {
    keys(kEsc);
    run.pump(300);
    if (run.running()) keys(kEsc);
    EXPECT_EQ(run.wait_exit(10000), 0) << screen();
  }

  std::string body() const { return zodi_test::read_file(document).substr(64); }
  std::string work_body() const { return zodi_test::read_file(folder.work_copy()).substr(64); }
  std::string screen() const { return "\n" + run.screen().text(); }
};

// The kit's kanji dictionary is empty when the build had no kantenji table.
inline bool kit_has_kanji() { return !zodi_test::read_file(zodi_test::kit_dir() + "/zodikan.dic").empty(); }

}  // namespace screens_test
