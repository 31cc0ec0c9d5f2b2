// Libraries opened while the program runs: what a caller gets when the
// library or one of its functions is there, and the reason when not.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The C library every program is linked with: always there to be opened.
constexpr char C_LIBRARY[] = "libc.so.6";

TEST(SharedLibrary, AFunctionOfAnOpenedLibraryCanBeCalled) {
  char reason[256] = "";
  SharedLibrary* library = library_open(C_LIBRARY, reason, sizeof reason);
  ASSERT_NE(library, nullptr) << reason;
  EXPECT_EQ(library_open(C_LIBRARY, reason, sizeof reason), library);
  auto* absolute = reinterpret_cast<int (*)(int)>(library_function(library, "abs", reason, sizeof reason));
  ASSERT_NE(absolute, nullptr) << reason;
  EXPECT_EQ(absolute(-7), 7);
}

TEST(SharedLibrary, WhatIsMissingIsRefusedWithTheLinkersReason) {
  char reason[256] = "";
  EXPECT_EQ(library_open("libzodi-no-such-library.so.9", reason, sizeof reason), nullptr);
  EXPECT_NE(std::string(reason).find("libzodi-no-such-library.so.9"), std::string::npos) << reason;
  SharedLibrary* library = library_open(C_LIBRARY, reason, sizeof reason);
  ASSERT_NE(library, nullptr) << reason;
  reason[0] = 0;
  EXPECT_EQ(library_function(library, "zodi_no_such_function", reason, sizeof reason), nullptr);
  EXPECT_NE(std::string(reason).find("zodi_no_such_function"), std::string::npos) << reason;
  // A reason longer than its room is cut, never written past it.
  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(library_open("libzodi-no-such-library.so.9", small, 4), nullptr);
  EXPECT_EQ(std::strlen(small), 3u);
}

}  // namespace
