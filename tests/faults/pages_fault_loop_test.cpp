// The file menu's page-range commands with their Nth file call failing, or
// the editor killed there, for every N until the command no longer reaches
// it: F6 > and B onto an existing document, and F6 < from another one. The
// new document is the earlier file at its name or the whole new one (the
// new one when "done" was shown), the working copy (as a resume reads it,
// with its journal) is as it was or holds the whole command's result (the result when "done" was shown), the
// document being edited is never touched, the screen says "done" or
// "cancelled, nothing changed" truthfully, and nothing is left beside.
#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <string>
#include <vector>

#include "tests/faults/fault_loop.h"
#include "tests/support/editor_session.h"
#include "tests/support/resumed_work_copy.h"

namespace {

using fault_test::Kind;
using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// Three pages of 18 lines; the header's page count is right, so that the
// end of editing leaves an unchanged working copy equal to the document.
std::string pages(char first, int count) {
  std::string body;
  for (int page = 0; page < count; ++page) {
    for (int line = 0; line < 18; ++line) {
      body += std::string(1, static_cast<char>(first + page)) + " ";
      for (int c = 0; c < 30; ++c) body += "B ";
      body += "\r\n";
    }
  }
  return make_document(body, 32, 18, count);
}
const std::string kDocument = pages('C', 3);
const std::string kEarlier = pages('X', 1);
const std::string kSource = pages('P', 2);

enum class Command { kWrite, kSplit, kInsert };

const char* command_name(Command c) {
  return c == Command::kWrite ? "F6 >" : c == Command::kSplit ? "F6 B" : "F6 <";
}

struct Outcome {
  std::string step;  // the step that did not come, when the run broke off
  std::string fault;
  bool done = false;       // message 100
  bool cancelled = false;  // message 101
  int status = -1;
  std::string doc, work, out;
  std::vector<std::string> leftovers;
};

bool wait_printed(EditorSession& s, const std::string& text, size_t from) {
  return s.run().wait_output(text, 5000, from);
}

// Answers a prompt: waits for its message after *mark (which moves past
// it), then types the line.
bool answer(EditorSession& s, size_t* mark, int prompt, const std::string& line) {
  std::string text = kit_message(prompt);
  if (!wait_printed(s, text, *mark)) return false;
  *mark = s.run().output().find(text, *mark) + text.size();
  s.run().pump(20);
  s.type(line);
  return true;
}

// One run: doc.zdi edited, the command typed with call n faulting from the
// key that starts its writing, then back to the edit screen and the end
// (discarding the change).
Outcome run(Command c, long n, Kind kind) {
  EditorSession s;
  if (n > 0) s.use_program(fault_test::faulty("zodi"));
  write_file(s.folder().file("doc.zdi"), kDocument);
  write_file(s.folder().file("out.zdi"), kEarlier);
  write_file(s.folder().file("src.zdi"), kSource);
  std::string report = s.folder().file("fault-report");
  Outcome o;
  bool started;
  {
    std::lock_guard<std::mutex> one_at_a_time(fault_test::start_lock());
    started = s.start({"doc.zdi"}, fault_test::fault_env(n, kind, report, true));
  }
  if (!started || !s.wait_for(kit_message(2)) || !s.type_and_wait(keys::F(6), kit_message(21))) {
    o.step = "the menu";
    return o;
  }
  bool typed = false;
  size_t at = s.run().output().size();
  switch (c) {
    case Command::kWrite:
      s.type(">");
      typed = answer(s, &at, 94, "1\r") && answer(s, &at, 96, "2\r") && answer(s, &at, 102, "out.zdi\r") &&
              answer(s, &at, 104, "");
      break;
    case Command::kSplit:
      s.type("B");
      typed = answer(s, &at, 106, "2\r") && answer(s, &at, 108, "out.zdi\r") && answer(s, &at, 104, "");
      break;
    case Command::kInsert:
      s.type("<");
      typed = answer(s, &at, 94, "1\r") && answer(s, &at, 96, "1\r") && answer(s, &at, 98, "src.zdi");
      break;
  }
  if (!typed) {
    o.step = "the prompts";
    return o;
  }
  if (n > 0) s.run().signal(SIGUSR1);
  size_t mark = s.run().output().size();
  s.type(keys::kEnter);
  for (int waited = 0; waited < 5000 && !o.done && !o.cancelled; waited += 20) {
    bool ended = !s.run().wait_output(kit_message(110), 20, mark) && !s.run().running();
    o.done = s.run().output().find(kit_message(100), mark) != std::string::npos;
    o.cancelled = s.run().output().find(kit_message(101), mark) != std::string::npos;
    if (ended) break;
  }
  if (n > 0 && s.run().running()) s.run().signal(SIGUSR2);
  if (s.run().running()) {
    if (!wait_printed(s, kit_message(110), mark)) {
      o.step = "the key to go back";
      return o;
    }
    s.run().pump(20);
    s.type(" ");
    s.run().pump(100);
    s.type(keys::kEsc);
    if (s.run().wait_for(kit_message(9), 1000)) {
      s.run().pump(50);
      s.type(keys::kEsc);
    }
  }
  o.status = s.finish();
  o.fault = fault_test::fired(report);
  o.doc = read_file(s.folder().file("doc.zdi"));
  o.out = read_file(s.folder().file("out.zdi"));
  o.leftovers = fault_test::leftovers(s.folder().path());
  // What a resume finds: the working copy with its journal's edits.
  o.work = zodi_test::resumed_work_copy(s.folder());
  return o;
}

// The same document, but for the header's page count (which the end of
// editing brings up to date, and a killed editor never reached).
bool same_but_the_count(const std::string& a, const std::string& b) {
  return a.size() == b.size() && a.size() >= 64 && a.compare(0, 54, b, 0, 54) == 0 &&
         a.compare(58, std::string::npos, b, 58, std::string::npos) == 0;
}

std::string describe(const std::string& bytes, const std::string& before, const std::string& after) {
  return std::to_string(bytes.size()) + " bytes" + (bytes == before ? " (as before)" : bytes == after ? " (the result)" : "");
}

void loop(Command c, Kind kind) {
  const Outcome reference = run(c, 0, kind);
  ASSERT_TRUE(reference.done) << command_name(c) << " without faults: " << reference.step;
  const std::string& new_out = c == Command::kInsert ? kEarlier : reference.out;
  const std::string& new_work = reference.work;
  fault_test::fault_loop<Outcome>(
      [&](long n) { return run(c, n, kind); },
      [&](long n, const Outcome& o) {
        SCOPED_TRACE(std::string(command_name(c)) + ", " + fault_test::kind_name(kind) + " call " +
                     std::to_string(n) + ": " + (o.fault.empty() ? "not reached" : o.fault));
        EXPECT_EQ(o.step, "");
        EXPECT_TRUE(o.doc == kDocument) << "the document being edited was touched";
        EXPECT_TRUE(o.out == kEarlier || o.out == new_out) << "new document: " << describe(o.out, kEarlier, new_out);
        EXPECT_TRUE(o.work == kDocument || same_but_the_count(o.work, new_work))
            << "working copy: " << describe(o.work, kDocument, new_work);
        if (o.done) {
          EXPECT_TRUE(o.out == new_out) << "\"done\", but the new document is " << describe(o.out, kEarlier, new_out);
          // Killed after "done" (while it waits for a key, say), the editor
          // never reached the end, which brings the page count up to date.
          bool whole = kind == Kind::kCrash ? same_but_the_count(o.work, new_work) : o.work == new_work;
          EXPECT_TRUE(whole) << "\"done\", but the working copy is " << describe(o.work, kDocument, new_work);
        }
        if (o.cancelled && c != Command::kWrite) {
          EXPECT_TRUE(o.work == kDocument) << "\"nothing changed\", but the working copy changed";
        }
        if (kind == Kind::kFail) {
          EXPECT_TRUE(o.done != o.cancelled) << "done " << o.done << ", cancelled " << o.cancelled;
          EXPECT_EQ(o.status, 0);
        } else if (!o.fault.empty()) {
          EXPECT_EQ(o.status, 128 + SIGKILL);
        }
        if (!fault_test::leftovers_allowed(kind, o.fault)) {
          EXPECT_TRUE(o.leftovers.empty()) << "left beside: " << fault_test::joined(o.leftovers);
        }
        if (o.fault.empty()) {
          EXPECT_TRUE(o.done) << "the command without a fault did not succeed";
        }
        return !o.fault.empty();
      });
}

TEST(PagesFaultLoop, WritingPagesWithEachCallFailing) { loop(Command::kWrite, Kind::kFail); }
TEST(PagesFaultLoop, WritingPagesKilledAtEachCall) { loop(Command::kWrite, Kind::kCrash); }
TEST(PagesFaultLoop, SplittingWithEachCallFailing) { loop(Command::kSplit, Kind::kFail); }
TEST(PagesFaultLoop, SplittingKilledAtEachCall) { loop(Command::kSplit, Kind::kCrash); }
TEST(PagesFaultLoop, InsertingPagesWithEachCallFailing) { loop(Command::kInsert, Kind::kFail); }
TEST(PagesFaultLoop, InsertingPagesKilledAtEachCall) { loop(Command::kInsert, Kind::kCrash); }

}  // namespace
