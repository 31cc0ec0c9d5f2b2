// The safe replacement of a file: what it keeps (permissions, links, the
// file a link names), what it refuses, and that a failure or a crash at any
// file call of it leaves the old file or the new one, whole, with nothing
// else beside it.
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using zodi_test::names_in;
using zodi_test::read_file;
using zodi_test::TempDir;
using zodi_test::write_file;

struct stat stat_of(const std::string& path) {
  struct stat st;
  std::memset(&st, 0, sizeof st);
  lstat(path.c_str(), &st);
  return st;
}

// Replaces path with content. REPLACE_OK or REPLACE_FAILED; *placed (may
// be null) tells whether the name holds the new content.
int replace_with(const std::string& path, const std::string& content, int flags, const char* like = nullptr,
                 int* placed = nullptr, std::string* kept = nullptr) {
  FileReplacement r;
  if (placed) *placed = 0;
  if (replace_begin(path.c_str(), flags, like, &r) != REPLACE_OK) return REPLACE_FAILED;
  if (std::fwrite(content.data(), 1, content.size(), r.out) != content.size()) {
    replace_abandon(&r);
    return REPLACE_FAILED;
  }
  int rc = replace_commit(&r);
  if (placed) *placed = r.placed;
  if (kept) *kept = r.kept;
  return rc;
}

// Larger than every stdio and copy buffer on the way.
std::string big(char seed) {
  std::string s;
  for (int i = 0; i < 300000; ++i) s.push_back(static_cast<char>(seed + i % 7));
  return s;
}

TEST(FileReplace, NewContentTakesTheNameWithTheOldPermissions) {
  TempDir d;
  std::string doc = d.file("book.zdi");
  write_file(doc, "old");
  chmod(doc.c_str(), 0640);
  ASSERT_EQ(replace_with(doc, big('a'), 0), REPLACE_OK);
  EXPECT_EQ(read_file(doc), big('a'));
  EXPECT_EQ(stat_of(doc).st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"book.zdi"});

  // A new name gets a new file's permissions; attributes_of gives another's.
  std::string fresh = d.file("new.zdi");
  ASSERT_EQ(replace_with(fresh, "x", 0), REPLACE_OK);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(stat_of(fresh).st_mode & 0777, 0666u & ~mask);
  std::string backup = d.file("book.bak");
  ASSERT_EQ(replace_with(backup, "old", 0, doc.c_str()), REPLACE_OK);
  EXPECT_EQ(stat_of(backup).st_mode & 07777, 0640u);
}

TEST(FileReplace, ALinkIsReplacedOrFollowedAsAsked) {
  TempDir d;
  std::string victim = d.file("victim"), link = d.file("out.zdi");
  write_file(victim, "precious");
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  // Not followed: the link becomes a file of its own, its target untouched.
  ASSERT_EQ(replace_with(link, "new", 0), REPLACE_OK);
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_TRUE(S_ISREG(stat_of(link).st_mode));
  EXPECT_EQ(read_file(link), "new");

  // Followed (the user's document reached through a link): the file it
  // names gets the content and the link stays.
  unlink(link.c_str());
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(replace_with(link, "through", REPLACE_THROUGH_LINK), REPLACE_OK);
  EXPECT_TRUE(S_ISLNK(stat_of(link).st_mode));
  EXPECT_EQ(read_file(victim), "through");

  // A link to nowhere is replaced, never followed to create its target.
  std::string dangling = d.file("dangling");
  ASSERT_EQ(symlink(d.file("made-elsewhere").c_str(), dangling.c_str()), 0);
  ASSERT_EQ(replace_with(dangling, "x", 0), REPLACE_OK);
  EXPECT_FALSE(zodi_test::file_exists(d.file("made-elsewhere")));
}

TEST(FileReplace, HardLinksKeptByRewritingInPlace) {
  TempDir d;
  std::string doc = d.file("book.zdi"), other = d.file("other-name.zdi");
  write_file(doc, big('o'));
  ASSERT_EQ(link(doc.c_str(), other.c_str()), 0);
  ino_t inode = stat_of(doc).st_ino;
  ASSERT_EQ(replace_with(doc, "shorter", REPLACE_KEEP_IDENTITY), REPLACE_OK);
  EXPECT_EQ(read_file(doc), "shorter");
  EXPECT_EQ(read_file(other), "shorter");
  EXPECT_EQ(stat_of(doc).st_ino, inode);
  ASSERT_EQ(replace_with(doc, big('n'), REPLACE_KEEP_IDENTITY), REPLACE_OK);
  EXPECT_EQ(read_file(other), big('n'));
  EXPECT_EQ(names_in(d.path()), (std::vector<std::string>{"book.zdi", "other-name.zdi"}));

  // Without the flag the name gets a new file; the other link keeps the old.
  ASSERT_EQ(replace_with(doc, "renamed", 0), REPLACE_OK);
  EXPECT_EQ(read_file(doc), "renamed");
  EXPECT_EQ(read_file(other), big('n'));
}

// Runs body in a child process as the given user (root only), its result
// as the exit status: 0 for true.
constexpr uid_t kOwner = 54321, kWriter = 54323;
constexpr gid_t kGroup = 54322;

template <class Body>
int as_user(uid_t uid, gid_t gid, Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    gid_t groups[] = {kGroup};
    if (setgroups(1, groups) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

// A folder another user may work in.
void open_to_all(const TempDir& d) { chmod(d.path().c_str(), 0777); }

TEST(FileReplace, RefusesWhatMayNotBeReplaced) {
  TempDir d;
  std::string doc = d.file("locked.zdi");
  write_file(doc, "old");
  chmod(doc.c_str(), 0444);
  if (geteuid() == 0) {
    // Root may write any file: a user who may not write it tries.
    open_to_all(d);
    ASSERT_EQ(chown(doc.c_str(), kOwner, kGroup), 0);
    EXPECT_EQ(as_user(kOwner, kGroup, [&] { return replace_with(doc, "new", 0) == REPLACE_FAILED && errno == EACCES; }),
              0);
  } else {
    EXPECT_EQ(replace_with(doc, "new", 0), REPLACE_FAILED);
    EXPECT_EQ(errno, EACCES);
  }
  EXPECT_EQ(read_file(doc), "old");
  mkdir(d.file("folder").c_str(), 0755);
  EXPECT_EQ(replace_with(d.file("folder"), "new", 0), REPLACE_FAILED);
  EXPECT_EQ(replace_with(d.file("missing/x"), "new", 0), REPLACE_FAILED);
  EXPECT_EQ(names_in(d.path()), (std::vector<std::string>{"folder", "locked.zdi"}));
}

TEST(FileReplace, ADeviceIsWrittenAsItStands) {
  FileReplacement r;
  ASSERT_EQ(replace_begin("/dev/null", 0, nullptr, &r), REPLACE_OK);
  EXPECT_EQ(r.how, REPLACE_DIRECT);
  std::fputs("gone", r.out);
  EXPECT_EQ(replace_commit(&r), REPLACE_OK);
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A pipe is written as it stands while someone reads it; nobody reading,
// it is refused at once (a planted pipe must not hold the program).
TEST(FileReplace, APipeIsWrittenWhileReadAndRefusedAtOnceOtherwise) {
  zodi_test::TempDir dir;
  std::string pipe = dir.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  FileReplacement r;
  EXPECT_EQ(replace_begin(pipe.c_str(), 0, nullptr, &r), REPLACE_FAILED);
  EXPECT_EQ(errno, ENXIO);

  int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(replace_begin(pipe.c_str(), 0, nullptr, &r), REPLACE_OK);
  EXPECT_EQ(r.how, REPLACE_DIRECT);
  std::fputs("through the pipe", r.out);
  EXPECT_EQ(replace_commit(&r), REPLACE_OK);
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got - 1), 16);
  EXPECT_STREQ(got, "through the pipe");
  close(reader);
}

TEST(FileReplace, NamesBesideAreUnpredictableAndFitTheNameLimit) {
  TempDir d;
  // The name the first round used: a link planted there is left alone.
  std::string victim = d.file("victim");
  write_file(victim, "precious");
  ASSERT_EQ(symlink(victim.c_str(), d.file("book.zdi.zodi-new").c_str()), 0);
  FileReplacement a, b;
  ASSERT_EQ(replace_begin(d.file("book.zdi").c_str(), 0, nullptr, &a), REPLACE_OK);
  ASSERT_EQ(replace_begin(d.file("book.zdi").c_str(), 0, nullptr, &b), REPLACE_OK);
  EXPECT_STRNE(a.temp, b.temp);
  EXPECT_EQ(std::string(a.temp).rfind(d.file("book.zdi.zodi-new-"), 0), 0u) << a.temp;
  replace_abandon(&a);
  replace_abandon(&b);
  EXPECT_EQ(read_file(victim), "precious");

  std::string longest = d.file(std::string(NAME_MAX, 'n'));
  ASSERT_EQ(replace_with(longest, "x", 0), REPLACE_OK);
  EXPECT_EQ(read_file(longest), "x");
}

// Root only: the owner and group of another user's file are kept.
TEST(FileReplace, AnotherUsersFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempDir d;
  std::string doc = d.file("theirs.zdi");
  write_file(doc, "old");
  ASSERT_EQ(chown(doc.c_str(), 54321, 54322), 0);
  chmod(doc.c_str(), 0600);
  for (int flags : {0, REPLACE_KEEP_IDENTITY}) {
    ASSERT_EQ(replace_with(doc, "new", flags), REPLACE_OK);
    struct stat st = stat_of(doc);
    EXPECT_EQ(st.st_uid, 54321u);
    EXPECT_EQ(st.st_gid, 54322u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

// Root only: a user who may write another user's file (through its group)
// cannot give a new file that owner, so the file is rewritten in place and
// keeps it; an output without the flag simply becomes the writer's.
TEST(FileReplace, AFileOfAnotherOwnerIsRewrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  TempDir d;
  open_to_all(d);
  std::string doc = d.file("shared.zdi");
  write_file(doc, "old");
  ASSERT_EQ(chown(doc.c_str(), kOwner, kGroup), 0);
  chmod(doc.c_str(), 0664);
  ino_t inode = stat_of(doc).st_ino;
  EXPECT_EQ(as_user(kWriter, kGroup, [&] { return replace_with(doc, "new", REPLACE_KEEP_IDENTITY) == REPLACE_OK; }), 0);
  EXPECT_EQ(read_file(doc), "new");
  EXPECT_EQ(stat_of(doc).st_uid, kOwner);
  EXPECT_EQ(stat_of(doc).st_ino, inode);
  EXPECT_EQ(stat_of(doc).st_mode & 07777, 0664u);
  EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"shared.zdi"});
  EXPECT_EQ(as_user(kWriter, kGroup, [&] { return replace_with(doc, "output", 0) == REPLACE_OK; }), 0);
  EXPECT_EQ(stat_of(doc).st_uid, kWriter);
  EXPECT_EQ(read_file(doc), "output");
}

// The fault loop: the Nth file call of a replacement fails (or the process
// dies there), for N = 1, 2, ... until the replacement no longer reaches
// it. Each time the name holds the old content or the new, whole; the
// result says which truthfully; nothing else is left in the folder.
struct Case {
  const char* what;
  int flags;
  bool hard_link;  // a second name for the old file (the in-place rewrite)
  bool exists;
};

const Case kSetups[] = {
    {"renamed over an old file", 0, false, true},
    {"a new name", 0, false, false},
    {"rewritten in place", REPLACE_KEEP_IDENTITY, true, true},
};

std::vector<std::string> expected_names(const Case& s) {
  std::vector<std::string> names = {"doc"};
  if (s.hard_link) names.push_back("link");
  return names;
}

void prepare(const TempDir& d, const Case& s, const std::string& old_content) {
  if (!s.exists) return;
  write_file(d.file("doc"), old_content);
  if (s.hard_link) link(d.file("doc").c_str(), d.file("link").c_str());
}

TEST(FileReplaceFaults, EveryFailingCallLeavesTheOldOrTheNewFile) {
  const std::string old_content = big('o'), new_content = big('N') + "tail";
  for (const Case& s : kSetups) {
    bool reached = true;
    for (long n = 1; reached; ++n) {
      TempDir d;
      prepare(d, s, old_content);
      file_faults_install();
      file_faults_arm(n, FAULT_FAIL);
      int placed = 0;
      int rc = replace_with(d.file("doc"), new_content, s.flags, nullptr, &placed);
      reached = file_faults_fired();
      std::string call = file_faults_fired_call();
      file_faults_remove();
      SCOPED_TRACE(std::string(s.what) + ", call " + std::to_string(n) + " (" + call + ") failing");
      std::string now = read_file(d.file("doc"));
      if (rc == REPLACE_OK) {
        EXPECT_EQ(now, new_content);
      } else if (placed) {
        EXPECT_EQ(now, new_content);
      } else if (s.exists) {
        EXPECT_TRUE(now == old_content) << now.size() << " bytes";
      } else {
        EXPECT_FALSE(zodi_test::file_exists(d.file("doc")));
      }
      if (!reached) {
        EXPECT_EQ(rc, REPLACE_OK);
      }
      if (s.hard_link) {
        EXPECT_EQ(read_file(d.file("link")), now);
      }
      // Only a file whose removal failed may be left beside.
      std::vector<std::string> names = names_in(d.path());
      if (!s.exists && !placed) names.insert(names.begin(), "doc");
      if (call != "unlink") {
        EXPECT_EQ(names, expected_names(s));
      }
      ASSERT_LT(n, 200) << "the loop does not end";
    }
  }
}

// The disk gone from the Nth call on: the rewrite in place cannot even be
// undone then, and the old content must be in the file it names as kept.
TEST(FileReplaceFaults, EveryCallFromTheNthOnFailingLosesNothing) {
  const std::string old_content = big('o'), new_content = big('N') + "tail";
  for (const Case& s : kSetups) {
    bool reached = true;
    int kept_copies = 0;
    for (long n = 1; reached; ++n) {
      TempDir d;
      prepare(d, s, old_content);
      file_faults_install();
      file_faults_arm(n, FAULT_FAIL_FROM);
      int placed = 0;
      std::string kept;
      int rc = replace_with(d.file("doc"), new_content, s.flags, nullptr, &placed, &kept);
      reached = file_faults_fired();
      file_faults_remove();
      SCOPED_TRACE(std::string(s.what) + ", every call from " + std::to_string(n) + " on failing");
      std::string now = read_file(d.file("doc"));
      if (rc == REPLACE_OK || placed) {
        EXPECT_TRUE(now == new_content) << now.size() << " bytes";
      } else if (!kept.empty()) {
        EXPECT_EQ(read_file(kept), old_content) << "the old content is not where it is said to be";
        ++kept_copies;
      } else if (s.exists) {
        EXPECT_TRUE(now == old_content) << now.size() << " bytes";
      }
      ASSERT_LT(n, 200) << "the loop does not end";
    }
    if (s.flags & REPLACE_KEEP_IDENTITY) {
      EXPECT_GT(kept_copies, 0) << s.what << ": no run got as far as needing the kept copy";
    }
  }
}

TEST(FileReplaceFaults, ACrashAtEveryCallLeavesTheOldOrTheNewFile) {
  const std::string old_content = big('o'), new_content = big('N') + "tail";
  for (const Case& s : kSetups) {
    bool reached = true;
    for (long n = 1; reached; ++n) {
      TempDir d;
      prepare(d, s, old_content);
      pid_t pid = fork();
      if (pid == 0) {
        file_faults_install();
        file_faults_arm(n, FAULT_CRASH);
        _exit(replace_with(d.file("doc"), new_content, s.flags) == REPLACE_OK ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      reached = WIFSIGNALED(status);
      SCOPED_TRACE(std::string(s.what) + ", killed at call " + std::to_string(n));
      if (!reached) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
      }
      std::string now = read_file(d.file("doc"));
      bool whole = now == new_content || (s.exists ? now == old_content : now.empty());
      if (!whole && (s.flags & REPLACE_KEEP_IDENTITY)) {
        // Killed while writing in place: the old content waits beside it.
        for (const std::string& name : names_in(d.path())) {
          if (name.rfind("doc.zodi-old-", 0) == 0 && read_file(d.file(name)) == old_content) whole = true;
        }
      }
      EXPECT_TRUE(whole) << now.size() << " bytes, and no whole copy of the old content beside it";
      if (s.hard_link) {
        EXPECT_EQ(read_file(d.file("link")), now);
      }
      ASSERT_LT(n, 200) << "the loop does not end";
    }
  }
}

}  // namespace
