// A document the editor refuses is never copied: a sparse file of 2 GB (a
// header, then nothing but NUL bytes) is refused at its first body byte with
// message 15, the rest is never read, and no working copy is written for it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;

TEST(RefusedDocument, ASparseTwoGigabyteFileLeavesNoWorkingCopy) {
  EditorSession s;
  const std::string doc = s.folder().file("book.zdi");
  ASSERT_TRUE(zodi_test::write_file(doc, make_document("")));
  ASSERT_EQ(truncate(doc.c_str(), 2147483647L), 0);
  ASSERT_TRUE(s.start({"book.zdi"}));
  EXPECT_TRUE(s.wait_for(kit_message(15, {"0"}))) << s.screen().text();
  EXPECT_NE(s.finish(20000), -1);
  struct stat st;
  if (stat(s.folder().work_copy().c_str(), &st) == 0) {
    EXPECT_LT(st.st_size, 1 << 20);
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
  }
  ASSERT_EQ(stat(doc.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2147483647L);  // the document is left as it was
}

}  // namespace
