// A full disk, or the editor killed, at many points of every write a save
// makes: the save command, the end-of-editing rewrite with its backup, and
// the log. The limit on file size (set on the running editor just before
// the save, so that loading is not affected) makes the write that reaches
// it fail: with SIGXFSZ at its default the editor is killed right there (as
// by a crash or a power cut), with SIGXFSZ ignored the write fails as on a
// full disk. Whatever the point, the document is the old one or the new
// one, whole, a backup is the previous one or a whole one, the log the
// previous one or the new one, and the working copy keeps the work.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "tests/support/editor_session.h"
#include "tests/support/resumed_work_copy.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// About 24 KB of body, so that the copies pass several stdio buffers.
std::string body(char first) {
  std::string b(1, first);
  b += " C \r\n";
  for (int i = 0; i < 4000; ++i) b += "B C \r\n";
  return b;
}
const std::string kOld = make_document(body('B'));
const std::string kOldBackup = "the backup of an earlier run";
const std::string kOldLog = "old.zdi;64\r\n";

// Sizes at which a write is cut: the first bytes, the header, buffer
// edges, the middle and the last bytes of the document.
std::vector<long> cut_points() {
  long n = static_cast<long>(kOld.size());
  return {1, 63, 64, 65, 4095, 4096, 4097, 8192, n / 2, n - 1};
}

enum class Fault { kKill, kFull };

struct Outcome {
  int status;
  std::string doc, backup, log, work;
  bool reported;
  bool save_refused;   // message 13: the document's save itself failed
  std::string failed;  // the step that did not come, when the run broke off
};

std::string reference_save();

// The document as a save without faults writes it: dot 1 typed over the
// first cell, and the page count brought up to date.
const std::string& new_document() {
  static const std::string bytes = reference_save();
  return bytes;
}

// A file's content in a failure message: its size and where it first
// differs from the old and the new document.
std::string describe(const std::string& bytes) {
  auto differs_at = [&](const std::string& want) {
    size_t i = 0;
    while (i < bytes.size() && i < want.size() && bytes[i] == want[i]) ++i;
    return std::to_string(i);
  };
  return std::to_string(bytes.size()) + " bytes, differing from the old document at " + differs_at(kOld) +
         " and from the new one at " + differs_at(new_document());
}

// One run: load book.zdi, type one cell, cut writes at `limit` bytes, then
// save (F8) or end with Enter at the question (with a backup), and let the
// editor end (Esc at the question after a failed write).
Outcome run(long limit, Fault fault, bool at_end) {
  EditorSession s;
  s.configure({"-b=1", "-l=1"});
  write_file(s.folder().file("book.zdi"), kOld);
  write_file(s.folder().file("book.bak"), kOldBackup);
  write_file(s.folder().log(), kOldLog);
  // The editor inherits an ignored SIGXFSZ through exec.
  if (fault == Fault::kFull) signal(SIGXFSZ, SIG_IGN);
  bool started = s.start({"book.zdi"});
  signal(SIGXFSZ, SIG_DFL);
  Outcome o{-2, "", "", "", "", false, false, ""};
  auto broke_off = [&](const char* step) {
    o.failed = step;
    return o;
  };
  if (!started || !s.wait_for(kit_message(2))) return broke_off("start");
  s.type("f.");
  if (!s.wait_for("あ")) return broke_off("edit");
  if (at_end) {
    s.type(keys::kEsc);
    if (!s.wait_for(kit_message(9))) return broke_off("question");
  }
  // Only the soft limit, so that it can be lifted again.
  struct rlimit lim = {static_cast<rlim_t>(limit), RLIM_INFINITY};
  if (prlimit(s.run().pid(), RLIMIT_FSIZE, &lim, nullptr) != 0) return broke_off("prlimit");
  size_t mark = s.run().output().size();
  s.type(at_end ? keys::kEnter : keys::F(8));
  if (fault == Fault::kFull) {
    // Message 13 (the document not written) or 157 (the working copy's
    // journal not written), in what was printed since (157 may follow 13
    // on the same row).
    for (int waited = 0; waited < 5000 && !o.reported; waited += 50) {
      s.run().pump(50);
      const std::string& out = s.run().output();
      o.save_refused = out.find(kit_message(13), mark) != std::string::npos;
      o.reported = o.save_refused || out.find(kit_message(157), mark) != std::string::npos;
    }
    s.run().pump(200);
    o.save_refused = s.run().output().find(kit_message(13), mark) != std::string::npos;
    // Room again: editing goes on and ends without writing.
    struct rlimit room = {RLIM_INFINITY, RLIM_INFINITY};
    if (prlimit(s.run().pid(), RLIMIT_FSIZE, &room, nullptr) != 0) return broke_off("room");
    s.type(keys::kEsc);
    if (!s.wait_for(kit_message(9))) return broke_off("question after the failure");
    s.type(keys::kEsc);
  }
  o.status = s.finish();
  o.doc = read_file(s.folder().file("book.zdi"));
  o.backup = read_file(s.folder().file("book.bak"));
  o.log = read_file(s.folder().log());
  o.work = zodi_test::resumed_work_copy(s.folder());
  return o;
}

// The document is the old or the new one, the backup the earlier one or a
// whole copy of the old document, the log the earlier one or a new one.
std::string reference_save() {
  EditorSession s;
  write_file(s.folder().file("book.zdi"), kOld);
  if (!s.start({"book.zdi"}) || !s.wait_for(kit_message(2))) return "";
  s.type("f.");
  if (!s.wait_for("あ")) return "";
  s.type(keys::F(8));
  if (!s.wait_for(kit_message(8))) return "";
  s.type(keys::kEsc);
  s.finish();
  std::string doc = read_file(s.folder().file("book.zdi"));
  return doc.size() > 64 && doc.substr(64, 2) == "A " ? doc : "";
}

void expect_nothing_lost(const Outcome& o, long limit) {
  ASSERT_EQ(o.failed, "") << "at limit " << limit;
  ASSERT_NE(new_document(), "") << "the save without faults failed";
  EXPECT_TRUE(o.doc == kOld || o.doc == new_document()) << "document: " << describe(o.doc) << " at limit " << limit;
  EXPECT_TRUE(o.backup == kOldBackup || o.backup == kOld) << "backup: " << describe(o.backup) << " at limit " << limit;
  EXPECT_TRUE(o.log == kOldLog || o.log.find("book.zdi;") != std::string::npos)
      << "log \"" << o.log << "\" at limit " << limit;
}

TEST(SaveFaults, KilledAtAnyPointOfTheSaveCommand) {
  for (long limit : cut_points()) {
    Outcome o = run(limit, Fault::kKill, false);
    EXPECT_EQ(o.status, 128 + SIGXFSZ) << limit;
    expect_nothing_lost(o, limit);
  }
}

TEST(SaveFaults, KilledAtAnyPointOfTheEndWithItsBackup) {
  for (long limit : cut_points()) {
    Outcome o = run(limit, Fault::kKill, true);
    EXPECT_EQ(o.status, 128 + SIGXFSZ) << limit;
    expect_nothing_lost(o, limit);
  }
}

// A full disk: the failure is shown, the document stays the old one, and
// once there is room again the working copy holds the whole work.
TEST(SaveFaults, AFullDiskDuringTheSaveIsReportedAndLosesNothing) {
  for (bool at_end : {false, true}) {
    for (long limit : cut_points()) {
      Outcome o = run(limit, Fault::kFull, at_end);
      // A failed save of the document ends with status 1; a line that could
      // not be written back keeps cell entry open, and the save never began.
      EXPECT_EQ(o.status, o.save_refused ? 1 : 0) << limit;
      EXPECT_TRUE(o.reported) << "no failure shown at limit " << limit << (at_end ? " at the end" : " on F8");
      expect_nothing_lost(o, limit);
      EXPECT_TRUE(o.doc == kOld) << "document: " << describe(o.doc) << " at limit " << limit;
      EXPECT_TRUE(o.work == new_document()) << "working copy: " << describe(o.work) << " at limit " << limit;
    }
  }
}

}  // namespace
