// The crash-proof working copy: edits journaled and replayed, a torn last
// record dropped, folds, the document a working copy belongs to, and a
// crash at every system call of an edit, a fold and a start (every call
// from the Nth on failing without effect leaves the disk as a crash right
// before it would): a resume then gives the document before or after the
// operation, never anything else, never another document's.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <vector>
#include <unistd.h>

#include "editor/document/document_store.h"
#include "platform/durable_file.h"
#include "platform/file_calls.h"
#include "platform/file_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using zodi_test::read_file;
using zodi_test::write_file;

const std::string kHeader = std::string(54, ' ') + "00013218\r\n";

std::string whole(const DocumentStore& s) {
  std::string out(static_cast<size_t>(store_length(&s)), '\0');
  (void)store_read(&s, 0, out.data(), store_length(&s));
  return out;
}

DocumentIdentity identity(const std::string& name, int64_t size) {
  DocumentIdentity id;
  std::snprintf(id.name, sizeof id.name, "%s", name.c_str());
  id.size = size;
  id.mtime_ns = 1234567;
  return id;
}

// The fault injector at the file seam: from the Nth call on every call
// fails without doing anything, as if the program had stopped there
// (FAULT_FAIL_FROM), or the Nth call alone fails, a full disk that clears
// (FAULT_FAIL).
struct Faults {
  Faults(long nth, int kind) {
    file_faults_install();
    file_faults_arm(nth, kind);
  }
  ~Faults() { end(); }
  // Whether the armed call was reached.
  bool end() {
    bool fired = file_faults_fired() != 0;
    file_faults_disarm();
    file_faults_remove();
    return fired;
  }
};

// An editor's store with its journal in a folder.
struct Session {
  zodi_test::TempDir& dir;
  EditJournal journal;
  DocumentStore s;
  bool open = false;

  explicit Session(zodi_test::TempDir& d) : dir(d) { journal_reset(&journal); }
  ~Session() { close(); }
  std::string work() const { return dir.file("zodi.zdj"); }
  std::string log() const { return dir.file("zodi.jnl"); }

  int take() {
    int rc = journal_open(&journal, log().c_str(), work().c_str(), 0600);
    if (rc == JOURNAL_OK) {
      EXPECT_EQ(store_init(&s, 18, &journal), STORE_OK);
      open = true;
    }
    return rc;
  }
  void close() {
    if (!open) return;
    store_free(&s);
    journal_close(&journal);
    open = false;
  }
  // Loads a document and starts the working copy from it.
  int start(const std::string& bytes, const DocumentIdentity& id) {
    StoreLoad load;
    store_load_begin(&s, &load);
    EXPECT_EQ(store_load_bytes(&load, bytes.data(), static_cast<int64_t>(bytes.size())), STORE_OK);
    EXPECT_EQ(store_load_end(&load, 18, nullptr), STORE_OK);
    return journal_start(&journal, s.header, &s.body, &id);
  }
  int type(const std::string& cell) {
    int64_t c = store_cursor(&s);
    StoreEdit edit = {STEP_TYPING, MARKS_FOLLOW, c + 2, 0};
    return store_replace(&s, c, c, cell.data(), static_cast<int64_t>(cell.size()), &edit);
  }
  int fold() { return journal_fold(&journal, s.header, &s.body); }
  // A resume into this (closed and taken again) session.
  int resume(ResumeResult* out) {
    StoreLoad load;
    return store_resume(&s, &load, out);
  }
};

// Resumes what is in dir: the kind found, the document, its name.
struct Resumed {
  int rc = 0;
  int kind = -1;
  std::string bytes;
  std::string name;
};
Resumed resume_in(zodi_test::TempDir& dir) {
  Session r(dir);
  Resumed out;
  EXPECT_EQ(r.take(), JOURNAL_OK);
  ResumeResult res;
  out.rc = r.resume(&res);
  out.kind = res.kind;
  out.bytes = whole(r.s);
  out.name = res.has_identity ? res.identity.name : "";
  EXPECT_EQ(store_check(&r.s, 1), 0);
  return out;
}

TEST(EditJournal, EditsAreReplayedAndATornLastRecordIsDropped) {
  zodi_test::TempDir dir;
  std::string after_two;
  std::string after_three;
  {
    Session a(dir);
    ASSERT_EQ(a.take(), JOURNAL_OK);
    ASSERT_EQ(a.start(kHeader + "A B \r\nC ", identity("/x/book.zdi", 72)), JOURNAL_OK);
    EXPECT_EQ(read_file(a.work()), kHeader + "A B \r\nC ");
    ASSERT_EQ(a.type("D "), STORE_OK);
    ASSERT_EQ(a.type("E "), STORE_OK);
    after_two = whole(a.s);
    ASSERT_EQ(a.type("F "), STORE_OK);
    after_three = whole(a.s);
    // The working copy itself is not rewritten by an edit.
    EXPECT_EQ(read_file(a.work()), kHeader + "A B \r\nC ");
  }
  Resumed r = resume_in(dir);
  EXPECT_EQ(r.kind, RESUME_JOURNAL);
  EXPECT_EQ(r.bytes, after_three);
  EXPECT_EQ(r.name, "/x/book.zdi");
  // Every cut inside the last record drops exactly that record.
  std::string journal = read_file(dir.file("zodi.jnl"));
  std::string full = journal;
  for (size_t cut = 1; cut < 50; ++cut) {
    ASSERT_TRUE(write_file(dir.file("zodi.jnl"), full.substr(0, full.size() - cut)));
    r = resume_in(dir);
    EXPECT_EQ(r.kind, RESUME_JOURNAL) << cut;
    EXPECT_EQ(r.bytes, after_two) << cut;
  }
  // A flipped byte in the last record is no record.
  full[full.size() - 12] ^= 0x40;
  ASSERT_TRUE(write_file(dir.file("zodi.jnl"), full));
  EXPECT_EQ(resume_in(dir).bytes, after_two);
}

TEST(EditJournal, AFoldWritesTheWorkingCopyWholeAndStartsTheJournalAgain) {
  zodi_test::TempDir dir;
  std::string expected;
  {
    Session a(dir);
    ASSERT_EQ(a.take(), JOURNAL_OK);
    ASSERT_EQ(a.start(kHeader + "A B \r\nC ", identity("book.zdi", 72)), JOURNAL_OK);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(a.type("D "), STORE_OK);
    int64_t before = durable_length(&a.journal.file);
    ASSERT_EQ(a.fold(), JOURNAL_OK);
    EXPECT_EQ(read_file(a.work()), whole(a.s));
    EXPECT_LT(durable_length(&a.journal.file), before);
    // The lock holds across the fold: the journal was not replaced.
    EditJournal other;
    EXPECT_EQ(journal_open(&other, a.log().c_str(), a.work().c_str(), 0600), JOURNAL_BUSY);
    ASSERT_EQ(a.type("E "), STORE_OK);
    expected = whole(a.s);
  }
  Resumed r = resume_in(dir);
  EXPECT_EQ(r.kind, RESUME_JOURNAL);
  EXPECT_EQ(r.bytes, expected);
}

TEST(EditJournal, AResumeTellsWhoseWorkingCopyItIs) {
  struct Case {
    const char* name;
    bool journal;           // a journal of a session is there
    std::string work;       // the working copy then written over ("" : none, "-": left alone)
    std::string jnl_bytes;  // the journal then written over ("-": left alone)
    int kind;
  } cases[] = {
      {"the journal's own working copy", true, "-", "-", RESUME_JOURNAL},
      {"no journal: a plain working copy", false, kHeader + "K ", "-", RESUME_PLAIN},
      {"no working copy", true, "", "-", RESUME_MISSING},
      {"another working copy put in its place", true, kHeader + "K ", "-", RESUME_FOREIGN},
      {"a journal without its start", true, "-", "garbage garbage garbage", RESUME_UNKNOWN},
  };
  for (const Case& c : cases) {
    zodi_test::TempDir dir;
    if (c.journal) {
      Session a(dir);
      ASSERT_EQ(a.take(), JOURNAL_OK);
      ASSERT_EQ(a.start(kHeader + "A ", identity("a.zdi", 66)), JOURNAL_OK);
      ASSERT_EQ(a.type("B "), STORE_OK);
    }
    if (c.work.empty()) {
      unlink(dir.file("zodi.zdj").c_str());
    } else if (c.work != "-") {
      ASSERT_TRUE(write_file(dir.file("zodi.zdj"), c.work));
    }
    if (c.jnl_bytes != "-") {
      ASSERT_TRUE(write_file(dir.file("zodi.jnl"), c.jnl_bytes));
    }
    Resumed r = resume_in(dir);
    EXPECT_EQ(r.rc, STORE_OK) << c.name;
    EXPECT_EQ(r.kind, c.kind) << c.name;
    if (c.kind == RESUME_JOURNAL) {
      EXPECT_EQ(r.bytes, kHeader + "B A ") << c.name;
      EXPECT_EQ(r.name, "a.zdi") << c.name;
    }
  }
}

TEST(EditJournal, TheDocumentsIdentityAfterASaveIsTheOneResumed) {
  zodi_test::TempDir dir;
  {
    Session a(dir);
    ASSERT_EQ(a.take(), JOURNAL_OK);
    ASSERT_EQ(a.start(kHeader + "A ", identity("a.zdi", 66)), JOURNAL_OK);
    DocumentIdentity saved = identity("a.zdi", 70);
    saved.mtime_ns = 999;
    ASSERT_EQ(journal_identity(&a.journal, &saved, 1), JOURNAL_OK);
  }
  Session r(dir);
  ASSERT_EQ(r.take(), JOURNAL_OK);
  ResumeResult res;
  ASSERT_EQ(r.resume(&res), STORE_OK);
  EXPECT_EQ(res.identity.size, 70);
  EXPECT_EQ(res.identity.mtime_ns, 999);
}

// Crashes at every call of one operation: the resumed document is the one
// before or the one after it, of the session's own document.
template <typename Prepare, typename Operation>
void crash_at_every_call(const char* what, Prepare prepare, Operation operation) {
  for (int n = 1;; ++n) {
    zodi_test::TempDir dir;
    std::string before, after;
    bool finished = false;
    {
      Session a(dir);
      ASSERT_EQ(a.take(), JOURNAL_OK);
      prepare(a);
      before = whole(a.s);
      Faults faults(n, FAULT_FAIL_FROM);
      operation(a);
      finished = !faults.end();  // the Nth call was never reached: the operation ran whole
      after = whole(a.s);
    }
    Resumed r = resume_in(dir);
    EXPECT_EQ(r.rc, STORE_OK) << what << " " << n;
    EXPECT_EQ(r.kind, RESUME_JOURNAL) << what << " " << n;
    EXPECT_TRUE(r.bytes == before || r.bytes == after) << what << " crash at call " << n;
    EXPECT_EQ(r.name, "book.zdi") << what << " " << n;
    if (finished) {
      EXPECT_EQ(r.bytes, after) << what;
      return;
    }
    ASSERT_LT(n, 200) << what;
  }
}

TEST(EditJournal, ACrashAtAnyCallLeavesTheDocumentBeforeOrAfter) {
  auto started = [](Session& a) {
    ASSERT_EQ(a.start(kHeader + "A B \r\nC \f D ", identity("book.zdi", 78)), JOURNAL_OK);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(a.type("E "), STORE_OK);
  };
  crash_at_every_call("a typed cell", started, [](Session& a) { (void)a.type("F "); });
  crash_at_every_call("a fold", started, [](Session& a) { (void)a.fold(); });
  crash_at_every_call("a fold, then a cell", started, [](Session& a) {
    (void)a.fold();
    (void)a.type("G ");
  });
  crash_at_every_call("a block", started, [](Session& a) {
    StoreEdit edit = {STEP_BLOCK_COPY, MARKS_BLOCK_COPY, 64, 0};
    std::string block(20000, 'H');
    (void)store_replace(&a.s, 64, 64, block.data(), static_cast<int64_t>(block.size()), &edit);
  });
}

// A start on another document after a session on book.zdi: a crash at any
// call leaves the old session whole, or the new one, or a pair a resume
// refuses; never one document's name with the other's bytes.
TEST(EditJournal, ACrashWhileStartingAnotherDocumentNeverMixesTheTwo) {
  for (int n = 1;; ++n) {
    zodi_test::TempDir dir;
    std::string old_bytes;
    bool finished = false;
    {
      Session a(dir);
      ASSERT_EQ(a.take(), JOURNAL_OK);
      ASSERT_EQ(a.start(kHeader + "A ", identity("book.zdi", 66)), JOURNAL_OK);
      ASSERT_EQ(a.type("B "), STORE_OK);
      old_bytes = whole(a.s);
      StoreLoad load;
      store_load_begin(&a.s, &load);
      std::string other = kHeader + "X Y ";
      ASSERT_EQ(store_load_bytes(&load, other.data(), static_cast<int64_t>(other.size())), STORE_OK);
      ASSERT_EQ(store_load_end(&load, 18, nullptr), STORE_OK);
      Faults faults(n, FAULT_FAIL_FROM);
      DocumentIdentity id = identity("other.zdi", 68);
      (void)journal_start(&a.journal, a.s.header, &a.s.body, &id);
      finished = !faults.end();
    }
    Resumed r = resume_in(dir);
    if (r.kind == RESUME_JOURNAL) {
      EXPECT_TRUE((r.name == "book.zdi" && r.bytes == old_bytes) || (r.name == "other.zdi" && r.bytes == kHeader + "X Y "))
          << "crash at call " << n << ": " << r.name;
    } else {
      EXPECT_TRUE(r.kind == RESUME_FOREIGN || r.kind == RESUME_UNKNOWN) << n;
    }
    if (finished) {
      EXPECT_EQ(r.name, "other.zdi");
      break;
    }
    ASSERT_LT(n, 200);
  }
}

// A full disk for one call anywhere in journaling or folding: the edit
// stands in memory, the failure is reported, and once the disk has room a
// fold puts everything on disk.
TEST(EditJournal, AFullDiskLosesNothing) {
  for (int n = 1;; ++n) {
    zodi_test::TempDir dir;
    std::string expected;
    bool reached = false;
    {
      Session a(dir);
      ASSERT_EQ(a.take(), JOURNAL_OK);
      ASSERT_EQ(a.start(kHeader + "A ", identity("book.zdi", 66)), JOURNAL_OK);
      Faults faults(n, FAULT_FAIL);
      int failures = 0;
      for (int i = 0; i < 4; ++i) failures += a.type("B ") == STORE_UNLOGGED;
      failures += a.fold() != JOURNAL_OK;
      for (int i = 0; i < 2; ++i) failures += a.type("C ") == STORE_UNLOGGED;
      reached = faults.end();
      // Reported only when a call failed (a folder that could not be forced
      // after a rename is the one failure that changes nothing to report).
      EXPECT_TRUE(failures == 0 || reached) << n;
      ASSERT_EQ(a.fold(), JOURNAL_OK) << n;
      expected = whole(a.s);
      EXPECT_EQ(expected, kHeader + "B B B B C C A ");
    }
    Resumed r = resume_in(dir);
    EXPECT_EQ(r.kind, RESUME_JOURNAL) << n;
    EXPECT_EQ(r.bytes, expected) << n;
    if (!reached) break;
    ASSERT_LT(n, 200);
  }
}

TEST(EditJournal, LinksAreNeverFollowed) {
  zodi_test::TempDir dir;
  ASSERT_TRUE(write_file(dir.file("target"), "keep"));
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("zodi.jnl").c_str()), 0);
  EditJournal j;
  EXPECT_EQ(journal_open(&j, dir.file("zodi.jnl").c_str(), dir.file("zodi.zdj").c_str(), 0600), JOURNAL_REFUSED);
  unlink(dir.file("zodi.jnl").c_str());
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("zodi.zdj").c_str()), 0);
  Session a(dir);
  ASSERT_EQ(a.take(), JOURNAL_OK);
  EXPECT_EQ(a.start(kHeader + "A ", identity("book.zdi", 66)), JOURNAL_REFUSED);
  EXPECT_EQ(read_file(dir.file("target")), "keep");
}

// What was forced to the disk, in order: the name of each file (or
// folder) an fsync or fdatasync was made on.
std::vector<std::string> forced;
std::string name_of(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 0) return "?";
  target[n] = '\0';
  std::string name = target;
  return name.substr(name.rfind('/') + 1);
}
struct ForcedCalls {
  ForcedCalls() {
    forced.clear();
    file_calls.fsync = [](int fd) {
      forced.push_back(name_of(fd));
      return file_calls_system().fsync(fd);
    };
    file_calls.datasync = [](int fd) {
      forced.push_back(name_of(fd));
      return file_calls_system().datasync(fd);
    };
  }
  ~ForcedCalls() { file_calls_restore(); }
};

// A working copy started from a document just loaded is a copy of what is
// on the disk already: nothing is forced then (the editor shows the book at
// once). The first sync, at the first wait for a key, forces the working
// copy and its folder before the journal, so that no record reaches the
// disk ahead of the copy it applies to.
TEST(EditJournal, AStartForcesNothingAndTheFirstSyncForcesTheWorkingCopyFirst) {
  zodi_test::TempDir dir;
  Session a(dir);
  ASSERT_EQ(a.take(), JOURNAL_OK);
  ForcedCalls calls;
  ASSERT_EQ(a.start(kHeader + "A ", identity("book.zdi", 66)), JOURNAL_OK);
  EXPECT_TRUE(forced.empty()) << forced.front();
  ASSERT_EQ(a.type("B "), STORE_OK);
  ASSERT_EQ(journal_sync(&a.journal), JOURNAL_OK);
  std::string folder = dir.path().substr(dir.path().rfind('/') + 1);
  EXPECT_EQ(forced, (std::vector<std::string>{"zodi.zdj", folder, "zodi.jnl"}));
  forced.clear();
  ASSERT_EQ(a.type("C "), STORE_OK);
  ASSERT_EQ(journal_sync(&a.journal), JOURNAL_OK);
  EXPECT_EQ(forced, (std::vector<std::string>{"zodi.jnl"}));
}

// At the end of editing, a document saved whole since the last edit is the
// safe copy: the working copy is made anew from it with nothing forced.
// Anything else (an edit after the save, a save that was not whole) is
// folded and forced. Either way a resume gives the document.
TEST(EditJournal, TheEndForcesNothingOnlyAfterAWholeSave) {
  struct Case {
    const char* what;
    int whole;
    bool edit_after;
    bool forces;
  };
  const Case cases[] = {
      {"saved whole", 1, false, false},
      {"saved, then a cell", 1, true, true},
      {"a save that was not whole", 0, false, true},
  };
  for (const Case& c : cases) {
    zodi_test::TempDir dir;
    std::string expected;
    {
      Session a(dir);
      ASSERT_EQ(a.take(), JOURNAL_OK);
      ASSERT_EQ(a.start(kHeader + "A ", identity("book.zdi", 66)), JOURNAL_OK);
      ASSERT_EQ(a.type("B "), STORE_OK);
      DocumentIdentity saved = identity("book.zdi", 68);
      ASSERT_EQ(journal_identity(&a.journal, &saved, c.whole), JOURNAL_OK);
      if (c.edit_after) {
        ASSERT_EQ(a.type("C "), STORE_OK);
      }
      ForcedCalls calls;
      ASSERT_EQ(journal_fold_at_end(&a.journal, a.s.header, &a.s.body), JOURNAL_OK) << c.what;
      EXPECT_EQ(!forced.empty(), c.forces) << c.what;
      expected = whole(a.s);
      EXPECT_EQ(read_file(a.work()), expected) << c.what;
    }
    Resumed r = resume_in(dir);
    EXPECT_EQ(r.kind, RESUME_JOURNAL) << c.what;
    EXPECT_EQ(r.bytes, expected) << c.what;
  }
}

// The journal is written in place and cut back: a name that is a second
// hard link to another file would reach into that file.
TEST(EditJournal, AJournalWithOtherHardLinksIsRefused) {
  zodi_test::TempDir dir;
  ASSERT_TRUE(write_file(dir.file("target"), "keep"));
  ASSERT_EQ(link(dir.file("target").c_str(), dir.file("zodi.jnl").c_str()), 0);
  EditJournal j;
  EXPECT_EQ(journal_open(&j, dir.file("zodi.jnl").c_str(), dir.file("zodi.zdj").c_str(), 0600), JOURNAL_REFUSED);
  EXPECT_EQ(read_file(dir.file("target")), "keep");
}

}  // namespace
