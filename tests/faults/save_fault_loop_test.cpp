// The save (F8), the end-of-editing rewrite with its backup, and the log
// written at the end, each with its Nth file call failing or the editor
// killed there, for every N until the operation no longer reaches it. Each
// time the document is the old one or the new one, whole (the new one when
// "saved" was shown), the backup the earlier one or a whole copy of the
// old document, the log the earlier one or the new one, the working copy
// (as a resume reads it, with its journal) holds the work, the message told
// the truth, and no file of the save is
// left beside the document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <mutex>
#include <string>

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

// Larger than the stdio buffers, so that the copies take several calls.
std::string body(char first) {
  std::string b(1, first);
  b += " C \r\n";
  for (int i = 0; i < 3000; ++i) b += "B C \r\n";
  return b;
}
const std::string kOld = make_document(body('B'));
const std::string kEarlierBackup = "the backup of an earlier run";
const std::string kEarlierLog = "earlier.zdi;64\r\n";

// F8; F8 on a document with a second hard link (rewritten in place); the
// end with Enter at the question.
enum class Operation { kSave, kSaveLinked, kEnd };

// The hard-linked document ends in bytes after an end mark, which the
// working copy leaves out: the new content is shorter than the old, so a
// rewrite in place broken off half-way leaves a document that is neither.
std::string old_of(Operation op) {
  return op == Operation::kSaveLinked ? kOld + "\x1a" + std::string(5000, 'z') : kOld;
}

struct Outcome {
  std::string step;    // the step that did not come, when the run broke off
  std::string fault;   // what the injector reports ("" : nothing faulted)
  bool saved = false;  // message 8 shown
  bool failed = false; // message 13 shown
  bool log_failed = false;  // message 201 shown: the resume log was not written
  int status = -1;
  std::string doc, backup, log, work;
  std::vector<std::string> leftovers;
  mode_t backup_mode = 0, work_mode = 0;
  std::string other_name;  // the document's second link (kSaveLinked)
  std::string kept;        // what a safety copy left beside the document holds
  bool kept_said = false;  // the screen named the file that holds the old content
};

mode_t mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Waits for message 8 or 13 in what the editor printed from mark on (the
// screen may have moved on), or for the end of the editor.
void wait_for_result(EditorSession& s, size_t mark, Outcome* o) {
  for (int waited = 0; waited < 5000; waited += 20) {
    bool ended = !s.run().wait_output(kit_message(8), 20, mark) && !s.run().running();
    o->saved = s.run().output().find(kit_message(8), mark) != std::string::npos;
    o->failed = s.run().output().find(kit_message(13), mark) != std::string::npos;
    if (o->saved || o->failed || ended) return;
  }
}

// One run: book.zdi (mode 0640) loaded, dot 1 typed over the first cell and
// back on the main screen, then the operation with call n faulting.
Outcome run(Operation op, long n, Kind kind) {
  EditorSession s;
  if (n > 0) s.use_program(fault_test::faulty("zodi"));
  s.configure({"-b=1", "-l=1"});
  write_file(s.folder().file("book.zdi"), old_of(op));
  chmod(s.folder().file("book.zdi").c_str(), 0640);
  write_file(s.folder().file("book.bak"), kEarlierBackup);
  write_file(s.folder().log(), kEarlierLog);
  if (op == Operation::kSaveLinked) link(s.folder().file("book.zdi").c_str(), s.folder().file("same-book.zdi").c_str());
  std::string report = s.folder().file("fault-report");
  Outcome o;
  bool started;
  {
    std::lock_guard<std::mutex> one_at_a_time(fault_test::start_lock());
    started = s.start({"book.zdi"}, fault_test::fault_env(n, kind, report, true));
  }
  if (!started || !s.wait_for(kit_message(2))) {
    o.step = "start";
    return o;
  }
  // The typed line goes back into the working copy before the fault is armed.
  if (!s.type_and_wait("f.", "あ") || !s.type_and_wait(keys::kTab, kit_message(2))) {
    o.step = "edit";
    return o;
  }
  if (op == Operation::kEnd && !s.type_and_wait(keys::kEsc, kit_message(9))) {
    o.step = "question";
    return o;
  }
  s.run().pump(50);
  if (n > 0) s.run().signal(SIGUSR1);
  size_t mark = s.run().output().size();
  bool save = op != Operation::kEnd;
  s.type(save ? keys::F(8) : keys::kEnter);
  wait_for_result(s, mark, &o);
  o.kept_said = s.run().output().find(kit_message(189), mark) != std::string::npos;
  // The rest of the run is no part of the save.
  if (save && n > 0 && kind != Kind::kFailFrom && s.run().running()) s.run().signal(SIGUSR2);
  if (s.run().running() && (o.failed || save)) {
    // Editing goes on after a failure; the end discards what was not saved
    // (there is no question when the document already holds the work).
    s.run().pump(100);
    s.type(keys::kEsc);
    if (s.run().wait_for(kit_message(9), o.failed ? 3000 : 300)) {
      s.run().pump(50);
      s.type(keys::kEsc);
    }
  }
  o.status = s.finish();
  std::string log_told = kit_message(201, {"@", "@"});
  log_told = log_told.substr(0, log_told.find('@'));
  o.log_failed = s.run().output().find(log_told, mark) != std::string::npos;
  o.fault = fault_test::fired(report);
  unlink(report.c_str());
  o.doc = read_file(s.folder().file("book.zdi"));
  o.backup = read_file(s.folder().file("book.bak"));
  o.log = read_file(s.folder().log());
  o.leftovers = fault_test::leftovers(s.folder().path());
  // What a resume finds: the working copy with its journal's edits.
  o.work = zodi_test::resumed_work_copy(s.folder());
  o.backup_mode = mode_of(s.folder().file("book.bak"));
  o.work_mode = mode_of(s.folder().work_copy());
  o.other_name = read_file(s.folder().file("same-book.zdi"));
  for (const std::string& name : o.leftovers) {
    if (name.rfind("book.zdi.zodi-old-", 0) == 0) o.kept = read_file(s.folder().file(name));
  }
  return o;
}

// The document a save without faults writes.
const std::string& new_document() {
  static const std::string bytes = run(Operation::kSave, 0, Kind::kFail).doc;
  return bytes;
}

// The working copy holds the work: the new document, but for a page count
// that a failed save may have left as it was.
bool holds_the_work(const std::string& work) {
  const std::string& want = new_document();
  return work.size() == want.size() && work.compare(0, 54, want, 0, 54) == 0 &&
         work.compare(58, std::string::npos, want, 58, std::string::npos) == 0;
}

std::string describe(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes" + (bytes == kOld ? " (old)" : bytes == new_document() ? " (new)" : "");
}

void expect_nothing_lost(Operation op, Kind kind, const Outcome& o) {
  EXPECT_EQ(o.step, "");
  const std::string old = old_of(op);
  if (o.doc != old && o.doc != new_document() && kind == Kind::kFailFrom) {
    // Rewritten in place with the disk gone half-way, and not put back: the
    // old content is beside it, and the screen says where.
    EXPECT_TRUE(o.kept == old) << "document: " << describe(o.doc) << ", and no whole old one beside it";
    EXPECT_TRUE(o.kept_said) << "the old content's file was not named";
  } else {
    EXPECT_TRUE(o.doc == old || o.doc == new_document()) << "document: " << describe(o.doc);
  }
  if (op == Operation::kSaveLinked) {
    EXPECT_TRUE(o.other_name == o.doc) << "the document's other link holds " << describe(o.other_name);
  }
  if (o.saved) {
    EXPECT_TRUE(o.doc == new_document()) << "\"saved\" shown, but the document is " << describe(o.doc);
  }
  EXPECT_FALSE(o.saved && o.failed) << "both \"saved\" and \"not written\"";
  EXPECT_TRUE(holds_the_work(o.work)) << "working copy: " << describe(o.work);
  if (kind == Kind::kFail) {
    // A save that failed, with none done after it, ends with status 1, and
    // so does a resume log that could not be written at the end (which is
    // said; the earlier log is then left as it was or replaced whole).
    EXPECT_EQ(o.status, o.failed || o.log_failed ? 1 : 0);
    if (op == Operation::kEnd && o.log == kEarlierLog) {
      EXPECT_TRUE(o.log_failed) << "the log was not written, and nothing said so";
    }
    EXPECT_TRUE(o.saved || o.failed) << "no result shown";
    EXPECT_EQ(o.work_mode, 0640u) << "the working copy takes the document's permissions";
  }
  if (op == Operation::kEnd) {
    EXPECT_TRUE(o.backup == kEarlierBackup || o.backup == kOld) << "backup: " << describe(o.backup);
    if (o.backup == kOld) {
      EXPECT_EQ(o.backup_mode, 0640u) << "the backup takes the document's permissions";
    }
    EXPECT_TRUE(o.log == kEarlierLog || o.log.find("book.zdi;") != std::string::npos) << "log: " << o.log;
  } else {
    EXPECT_EQ(o.backup, kEarlierBackup) << "the save command makes no backup";
  }
  if (!fault_test::leftovers_allowed(kind, o.fault)) {
    EXPECT_TRUE(o.leftovers.empty()) << "left beside: " << fault_test::joined(o.leftovers);
  }
}

void loop(Operation op, Kind kind) {
  ASSERT_EQ(new_document().substr(64, 2), "A ") << "the save without faults failed";
  fault_test::fault_loop<Outcome>([&](long n) { return run(op, n, kind); },
                                  [&](long n, const Outcome& o) {
                                    SCOPED_TRACE(std::string(fault_test::kind_name(kind)) + " call " +
                                                 std::to_string(n) + ": " +
                                                 (o.fault.empty() ? "not reached" : o.fault));
                                    expect_nothing_lost(op, kind, o);
                                    if (o.fault.empty()) {
                                      EXPECT_TRUE(o.saved) << "the operation without a fault did not succeed";
                                    } else if (kind == Kind::kCrash) {
                                      EXPECT_EQ(o.status, 128 + SIGKILL);
                                    }
                                    return !o.fault.empty();
                                  });
}

TEST(SaveFaultLoop, TheSaveCommandWithEachCallFailing) { loop(Operation::kSave, Kind::kFail); }
TEST(SaveFaultLoop, TheSaveCommandKilledAtEachCall) { loop(Operation::kSave, Kind::kCrash); }
TEST(SaveFaultLoop, TheEndWithItsBackupAndLogWithEachCallFailing) { loop(Operation::kEnd, Kind::kFail); }
TEST(SaveFaultLoop, TheEndWithItsBackupAndLogKilledAtEachCall) { loop(Operation::kEnd, Kind::kCrash); }
TEST(SaveFaultLoop, AHardLinkedDocumentRewrittenInPlaceWithEachCallFailing) {
  loop(Operation::kSaveLinked, Kind::kFail);
}
TEST(SaveFaultLoop, AHardLinkedDocumentRewrittenInPlaceWithTheDiskGone) {
  loop(Operation::kSaveLinked, Kind::kFailFrom);
}

}  // namespace
