// The resume itself with its Nth file call failing, or the editor killed
// there, for every N until the start no longer reaches it: a session on a
// book is killed after edits on several lines and pages, then "zodi . /T"
// starts with the fault. Whatever happened to that resume, the next one
// (without faults, saved with F8) gives the book with every edit, exactly as
// a resume that was never disturbed does; a resume that failed said so and
// ended with status 1; nothing is left beside the working copy.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/faults/fault_loop.h"
#include "tests/support/editor_session.h"

namespace {

using fault_test::Kind;
using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// 60 pages of 18 lines, larger than the streams' 64 KB blocks.
std::string book() {
  std::string b;
  for (int p = 0; p < 60; ++p) {
    for (int l = 0; l < 18; ++l) {
      for (int c = 0; c < 30; ++c) {
        b += static_cast<char>('A' + (p + l + c) % 26);
        b += ' ';
      }
      b += "\r\n";
    }
  }
  return make_document(b, 32, 18, 60);
}
const std::string kBook = book();

struct Outcome {
  std::string step;  // the step that did not come, when the run broke off
  std::string fault;
  int status = -1;             // of the faulted resume
  bool said = false;           // it showed a refusal (message 175) or a failure
  std::string saved;           // the document after the next, clean, resume and F8
  std::vector<std::string> leftovers;
};

bool start(zodi_test::PtyRunner& run, EditorSession& s, const std::string& program,
           const std::map<std::string, std::string>& env) {
  zodi_test::RunOptions o;
  o.program = program;
  o.args = {".", "/T"};
  o.env = env;
  o.env["ZODI_BASE"] = s.folder().base();
  o.cwd = s.folder().path();
  std::lock_guard<std::mutex> one_at_a_time(fault_test::start_lock());
  return run.start(o);
}

// Ends a run that may be at the edit screen, the question, or gone.
void end(zodi_test::PtyRunner& run) {
  if (!run.running()) return;
  run.send(keys::kEsc);
  if (run.wait_for(kit_message(9), 1000)) run.send(keys::kEsc);
}

Outcome run(long n, Kind kind) {
  EditorSession s;
  s.configure({"-i=1"});
  write_file(s.folder().file("book.zdi"), kBook);
  Outcome o;
  {
    std::lock_guard<std::mutex> one_at_a_time(fault_test::start_lock());
    if (!s.start({"book.zdi"})) o.step = "the session";
  }
  if (!o.step.empty() || !s.wait_for(kit_message(2))) {
    o.step = "the session";
    return o;
  }
  // Cells typed on two lines, and on a page further on; the last line is
  // still open when the session is killed.
  s.type(std::string("f.d.") + keys::kDown + "f." + keys::F(6));
  if (!s.wait_for(kit_message(6))) {
    o.step = "the menu";
    return o;
  }
  s.type("M3\rd./");
  if (!s.wait_for("P3-L1-C2")) {
    o.step = "the edits";
    return o;
  }
  s.run().signal(SIGKILL);
  s.finish();

  std::string report = s.folder().file("fault-report");
  {
    zodi_test::PtyRunner faulted;
    std::map<std::string, std::string> env;
    if (n > 0) env = fault_test::fault_env(n, kind, report, false);
    if (!start(faulted, s, n > 0 ? fault_test::faulty("zodi") : zodi_test::kit_program("zodi"), env)) {
      o.step = "the faulted resume";
      return o;
    }
    faulted.wait_for(kit_message(2), 3000);
    end(faulted);
    o.status = faulted.wait_exit(10000);
    // The catalogue's refusal or failure; before the catalogue is read, a
    // line of the program's own.
    const std::string& out = faulted.output();
    o.said = out.find(kit_message(175)) != std::string::npos || out.find(kit_message(13)) != std::string::npos ||
             out.find("zodi: cannot") != std::string::npos;
  }
  o.fault = fault_test::fired(report);
  unlink(report.c_str());

  zodi_test::PtyRunner clean;
  if (!start(clean, s, zodi_test::kit_program("zodi"), {}) || !clean.wait_for(kit_message(2), 5000)) {
    o.step = "the clean resume";
    return o;
  }
  clean.send(keys::F(8));
  if (!clean.wait_for(kit_message(8), 5000)) {
    o.step = "the save";
    return o;
  }
  end(clean);
  clean.wait_exit(10000);
  o.saved = read_file(s.folder().file("book.zdi"));
  o.leftovers = fault_test::leftovers(s.folder().path());
  return o;
}

void loop(Kind kind) {
  const Outcome reference = run(0, kind);
  ASSERT_EQ(reference.step, "");
  ASSERT_EQ(reference.saved.size(), kBook.size() + 8) << "the edits did not all come back";
  fault_test::fault_loop<Outcome>(
      [&](long n) { return run(n, kind); },
      [&](long n, const Outcome& o) {
        SCOPED_TRACE(std::string("the resume ") + fault_test::kind_name(kind) + " call " + std::to_string(n) +
                     ": " + (o.fault.empty() ? "not reached" : o.fault));
        EXPECT_EQ(o.step, "");
        EXPECT_TRUE(o.saved == reference.saved)
            << "the next resume saved " << o.saved.size() << " bytes, not the " << reference.saved.size()
            << " of an undisturbed one";
        if (kind == Kind::kCrash && !o.fault.empty()) {
          EXPECT_EQ(o.status, 128 + SIGKILL);
        } else if (o.status != 0) {
          EXPECT_EQ(o.status, 1);
          EXPECT_TRUE(o.said) << "a resume that failed did not say so";
        }
        if (!fault_test::leftovers_allowed(kind, o.fault)) {
          EXPECT_TRUE(o.leftovers.empty()) << "left beside: " << fault_test::joined(o.leftovers);
        }
        return !o.fault.empty();
      });
}

TEST(ResumeFaultLoop, TheResumeWithEachCallFailing) { loop(Kind::kFail); }
TEST(ResumeFaultLoop, TheResumeKilledAtEachCall) { loop(Kind::kCrash); }

}  // namespace
