// What a power cut after "saved" may not undo: the programs run with every
// file call traced (ZODI_FILE_TRACE in the fault build), and the trace must
// show that each file put in place by a rename had its content forced to
// the disk before the rename and its folder forced after it, and that
// every file still written at the end of the run was forced after its last
// change. Covered: the save, the end with its backup and log, a document
// rewritten in place (another hard link), the file menu's > B C J, the
// settings written with W, and both converters. The working copy and its
// journal are held to it where they alone hold the work (edits not saved),
// but for the order: a working copy may be put in place before it is
// forced, since no journal record applies to it until it is (that order is
// edit_journal_test's); where the document on the disk holds the same
// bytes they may be left to the system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/convert/convert_fixture.h"
#include "tests/faults/fault_loop.h"
#include "tests/faults/menu_steps.h"
#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The trace replayed: which names were put in place by a rename, and what
// a power cut at the end of the run could still lose.
struct Replay {
  std::set<std::string> placed;      // names a rename put a file at
  std::vector<std::string> problems;
};

// The editor's own files, which a run may leave unforced while the
// document holds everything they hold.
bool work_file(const std::string& path) {
  const std::string name = name_of(path);
  return name == "zodi.zdj" || name == "zodi.jnl" || name.rfind("zodi.zdj.zodi-new-", 0) == 0;
}

Replay replay(const std::string& trace, bool check_work_files) {
  Replay r;
  struct Open {
    std::string path;
    bool folder;
  };
  std::map<int, Open> open;
  std::map<std::string, bool> unforced;     // written since its last sync
  std::map<std::string, size_t> renamed_in; // folder -> line of its last rename
  std::map<std::string, size_t> folder_synced;
  std::istringstream lines(trace);
  std::string line;
  for (size_t n = 1; std::getline(lines, line); ++n) {
    std::istringstream in(line);
    std::string what, a, b;
    in >> what;
    if (what == "open" || what == "opendir") {
      int fd;
      in >> fd >> a;
      open[fd] = {a, what == "opendir"};
    } else if (what == "change") {
      int fd;
      in >> fd;
      if (open.count(fd) && !open[fd].folder) unforced[open[fd].path] = true;
    } else if (what == "sync") {
      int fd;
      in >> fd;
      if (!open.count(fd)) continue;
      if (open[fd].folder) {
        folder_synced[open[fd].path] = n;
      } else {
        unforced[open[fd].path] = false;
      }
    } else if (what == "close") {
      int fd;
      in >> fd;
      open.erase(fd);
    } else if (what == "rename") {
      in >> a >> b;
      // The working copy may be put in place first and forced (with its
      // folder) before any journal record applies to it.
      bool checked = check_work_files || !work_file(b);
      if (!work_file(b) && unforced[a]) {
        r.problems.push_back(name_of(b) + " put in place before its content was forced (" + line + ")");
      }
      unforced[b] = unforced[a];
      unforced.erase(a);
      if (checked) renamed_in[folder_of(b)] = n;
      r.placed.insert(name_of(b));
    } else if (what == "unlink") {
      in >> a;
      unforced.erase(a);
    }
  }
  for (const auto& [folder, at] : renamed_in) {
    if (folder_synced[folder] < at) r.problems.push_back("the rename into " + folder + " never forced (its folder)");
  }
  for (const auto& [path, dirty] : unforced) {
    if (dirty && (check_work_files || !work_file(path))) {
      r.problems.push_back(name_of(path) + " written but not forced at the end");
    }
  }
  return r;
}

struct EditorCase {
  const char* what;
  std::vector<std::string> config;
  std::function<void(EditorSession&)> setup;  // before the start (the folder)
  std::function<void(EditorSession&)> steps;  // after the edit screen shows
  std::vector<std::string> placed;            // names that must be put in place
  bool work_only = false;                     // the work is in the working copy alone at the end
};

void save_with_f8_then_end(EditorSession& s) {
  ASSERT_TRUE(s.type_and_wait("f.", "あ"));
  ASSERT_TRUE(s.type_and_wait(keys::F(8), kit_message(8)));
  menu_steps::edit_and_save(s);
}

// Edits ended without saving: Esc at the end's question keeps them in the
// working copy for a resume.
void edit_and_keep_unsaved(EditorSession& s) {
  ASSERT_TRUE(s.type_and_wait("f.", "あ"));
  s.type(keys::kTab);
  s.run().pump(100);
  ASSERT_TRUE(s.type_and_wait(keys::kEsc, kit_message(9)));
  s.type(keys::kEsc);
}

void write_settings(EditorSession& s) {
  ASSERT_TRUE(s.type_and_wait(keys::F(5), kit_message(5)));
  s.type("W");
  s.run().pump(300);
  s.type(keys::kEsc);
  s.run().pump(100);
  s.type(keys::kEsc);
}

TEST(ForcedToDisk, EverythingTheEditorPutsInPlaceIsForcedWithItsFolder) {
  const std::string book = make_document("B C \r\nC D \r\n\f E F \r\n", 32, 18, 2);
  auto none = [](EditorSession&) {};
  std::vector<EditorCase> cases = {
      {"a save, then the end with its backup and the log", {"-b=1", "-l=1"}, none, save_with_f8_then_end,
       {"book.zdi", "book.bak", "zodi.log"}},
      {"the end rewriting a document that has another hard link", {}, [](EditorSession& s) {
         ASSERT_EQ(link(s.folder().file("book.zdi").c_str(), s.folder().file("same.zdi").c_str()), 0);
       }, menu_steps::edit_and_save, {}},
      {"F6 > to a new document", {}, none,
       [](EditorSession& s) { menu_steps::page_command(s, menu_steps::PageCommand::kWritePages, false); },
       {"out.zdi"}},
      {"F6 > over an existing file", {}, [](EditorSession& s) { write_file(s.folder().file("out.zdi"), "old"); },
       [](EditorSession& s) { menu_steps::page_command(s, menu_steps::PageCommand::kWritePages); }, {"out.zdi"}},
      {"F6 B", {}, none,
       [](EditorSession& s) { menu_steps::page_command(s, menu_steps::PageCommand::kSplit, false); }, {"out.zdi"}},
      {"F6 C", {}, none, menu_steps::copy_document, {"out.zdi"}},
      {"F6 J", {}, none, menu_steps::handover, {"zodisub.txt"}},
      {"the settings written with W", {}, none, write_settings, {"zodi.cfg"}},
      {"edits kept unsaved in the working copy", {}, none, edit_and_keep_unsaved, {}, true},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSession s;
    s.use_program(fault_test::faulty("zodi"));
    s.configure(c.config);
    write_file(s.folder().file("book.zdi"), book);
    c.setup(s);
    zodi_test::TempDir traces;
    const std::string trace = traces.file("trace");
    ASSERT_TRUE(s.start({"book.zdi"}, {{"ZODI_FILE_TRACE", trace}}));
    ASSERT_TRUE(s.wait_for(kit_message(2)));
    c.steps(s);
    EXPECT_EQ(s.finish(), 0);
    Replay r = replay(read_file(trace), c.work_only);
    for (const std::string& name : c.placed) EXPECT_TRUE(r.placed.count(name)) << name << " was not put in place";
    for (const std::string& p : r.problems) ADD_FAILURE() << p;
  }
}

TEST(ForcedToDisk, TheConvertersOutputIsForcedWithItsFolder) {
  std::string cells = std::string(1, '\x03') + "\x08\x80\x08" + "\xff";
  const std::string document = make_document("A B C \r\n");
  for (const auto& [program, input] : {std::pair<std::string, std::string>{"zodiimp", cells}, {"zodiexp", document}}) {
    SCOPED_TRACE(program);
    kit_test::ConvertFolder f;
    write_file(f.file("in"), input);
    write_file(f.file("out"), "an earlier output");
    zodi_test::TempDir traces;
    const std::string trace = traces.file("trace");
    kit_test::RunResult result = kit_test::run_in(f.dir.path(), fault_test::faulty(program), {"in", "out"},
                                                  {"ZODI_CODESET=utf8", "ZODI_FILE_TRACE=" + trace});
    ASSERT_EQ(result.status, 0) << result.err;
    Replay r = replay(read_file(trace), true);
    EXPECT_TRUE(r.placed.count("out")) << "the output was not put in place";
    for (const std::string& p : r.problems) ADD_FAILURE() << p;
  }
}

}  // namespace
