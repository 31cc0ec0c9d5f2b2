// The editor's own files: nothing planted at their names (a link, a file
// with other links, a pipe) makes them write elsewhere, and each gets the
// permissions of the document it holds.
#include "platform/file_private.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

using zodi_test::read_file;
using zodi_test::TempDir;
using zodi_test::write_file;

// Puts an obstacle at a file's name, opens that name, and checks the error or the content and
// permissions that result. The table pairs obstacles with opening modes, and one loop runs each
// pair in a new folder beside a victim file that must keep its content whether the open succeeds
// or not. The helpers use lstat, so they describe the name itself and not what a link points to.
// The remaining tests cover a missing document and files created under generated names.
mode_t mode_of(const std::string& path) {
  struct stat st;
  // A name that cannot be examined gives 0, which differs from every mode expected below.
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What is planted at the working copy's name before it is opened.
enum class Planted { kNothing, kOldFile, kLink, kDanglingLink, kHardLink, kPipe };

struct Case {
  const char* what;
  Planted planted;
  int how;
  // Otherwise the errno value that the failed open must leave.
  int refusal;  // 0: opened
};

// PRIVATE_FRESH opens in every row because it removes what it finds. PRIVATE_EMPTY creates or
// reuses a plain file, PRIVATE_KEEP needs one that exists, and both refuse links and files with a
// second name.
const Case kCases[] = {
    {"nothing, emptied", Planted::kNothing, PRIVATE_EMPTY, 0},
    {"nothing, kept", Planted::kNothing, PRIVATE_KEEP, ENOENT},
    {"nothing, fresh", Planted::kNothing, PRIVATE_FRESH, 0},
    {"an old working copy, emptied", Planted::kOldFile, PRIVATE_EMPTY, 0},
    {"an old working copy, kept", Planted::kOldFile, PRIVATE_KEEP, 0},
    {"an old working copy, fresh", Planted::kOldFile, PRIVATE_FRESH, 0},
    {"a link, emptied", Planted::kLink, PRIVATE_EMPTY, ELOOP},
    {"a link, kept", Planted::kLink, PRIVATE_KEEP, ELOOP},
    {"a link, fresh", Planted::kLink, PRIVATE_FRESH, 0},
    {"a link to nowhere, emptied", Planted::kDanglingLink, PRIVATE_EMPTY, ELOOP},
    {"a link to nowhere, fresh", Planted::kDanglingLink, PRIVATE_FRESH, 0},
    {"a hard link, emptied", Planted::kHardLink, PRIVATE_EMPTY, EMLINK},
    {"a hard link, kept", Planted::kHardLink, PRIVATE_KEEP, EMLINK},
    {"a hard link, fresh", Planted::kHardLink, PRIVATE_FRESH, 0},
    {"a pipe, emptied", Planted::kPipe, PRIVATE_EMPTY, EINVAL},
    {"a pipe, fresh", Planted::kPipe, PRIVATE_FRESH, 0},
};

TEST(PrivateFile, WhatIsPlantedAtTheNameIsRefusedOrRemovedNeverWrittenThrough) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    std::string work = d.file("zodi.zdj"), victim = d.file("victim"), doc = d.file("book.zdi");
    write_file(victim, "precious");
    write_file(doc, "document");
    chmod(doc.c_str(), 0600);
    switch (c.planted) {
      case Planted::kNothing: break;
      case Planted::kOldFile:
        write_file(work, "old work");
        // Looser than the document's 0600, so the mode check below also proves that a reused file
        // is tightened.
        chmod(work.c_str(), 0644);
        break;
      case Planted::kLink: ASSERT_EQ(symlink(victim.c_str(), work.c_str()), 0); break;
      // The target does not exist; an open that followed the link while creating would make it,
      // which the last check of the loop looks for.
      case Planted::kDanglingLink: ASSERT_EQ(symlink(d.file("elsewhere").c_str(), work.c_str()), 0); break;
      // lstat shows a regular file here; only its link count of 2 tells it from an old working
      // copy.
      case Planted::kHardLink: ASSERT_EQ(link(victim.c_str(), work.c_str()), 0); break;
      // Nobody reads this pipe, so an ordinary blocking open for writing would hang the test.
      case Planted::kPipe: ASSERT_EQ(mkfifo(work.c_str(), 0644), 0); break;
    }
    // Cleared so that an error left by an earlier call cannot pass for the refusal.
    errno = 0;
    FILE* f = private_open(work.c_str(), c.how, doc.c_str());
    if (c.refusal != 0) {
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(errno, c.refusal);
    } else {
      ASSERT_NE(f, nullptr);
      std::fputs("typed", f);
      EXPECT_EQ(std::fclose(f), 0);
      // Keeping means writing from the start without truncating: "typed" covers the first 5 of the
      // 8 bytes of "old work" and leaves "ork".
      std::string want = c.how == PRIVATE_KEEP ? "typedork" : "typed";
      EXPECT_EQ(read_file(work), want);
      EXPECT_EQ(mode_of(work), 0600u) << "the document's permissions";
      EXPECT_FALSE(is_link(work));
    }
    // Checked after refusals too, since an open that truncates before it refuses would already
    // have emptied the victim.
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_FALSE(zodi_test::file_exists(d.file("elsewhere")));
  }
}

TEST(PrivateFile, WithoutADocumentItIsForTheUserAlone) {
  TempDir d;
  FILE* f = private_open(d.file("zodi.tmp").c_str(), PRIVATE_FRESH, d.file("missing").c_str());
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(mode_of(d.file("zodi.tmp")), 0600u);
}

TEST(PrivateFile, CreatedBesideExclusivelyUnderNewNames) {
  TempDir d;
  std::string doc = d.file("book.zdi");
  write_file(doc, "document");
  chmod(doc.c_str(), 0640);
  char a[1100], b[1100];
  FILE* fa = private_create_beside(doc.c_str(), "zodi-work", doc.c_str(), a, sizeof a);
  FILE* fb = private_create_beside(doc.c_str(), "zodi-work", doc.c_str(), b, sizeof b);
  ASSERT_NE(fa, nullptr);
  ASSERT_NE(fb, nullptr);
  EXPECT_STRNE(a, b);
  // rfind limited to position 0 tests for a prefix; what follows it differs between the two names.
  EXPECT_EQ(std::string(a).rfind(doc + ".zodi-work-", 0), 0u) << a;
  EXPECT_EQ(mode_of(a), 0640u);
  std::fclose(fa);
  std::fclose(fb);
  EXPECT_EQ(private_create_beside(d.file("missing/x").c_str(), "t", nullptr, a, sizeof a), nullptr);
  // The buffer still held the first file's name, so a failure must clear it.
  EXPECT_EQ(a[0], '\0');
}

}  // namespace
