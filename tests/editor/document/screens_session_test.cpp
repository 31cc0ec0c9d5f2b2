// Random editing sessions through the real edit screens against the plain
// model of their edits (screens_session.h): a few hundred documents, each
// edited by a few hundred keys. Longer runs: the fuzzer editor_screens_fuzz,
// or ZODI_SCREENS_SESSIONS=N.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "tests/editor/document/screens_session.h"

namespace {

TEST(ScreensSession, RandomSessionsAgreeWithTheModel) {
  int sessions = 300;
  if (const char* n = std::getenv("ZODI_SCREENS_SESSIONS")) sessions = std::atoi(n);
  std::mt19937 rng(20261225);
  for (int i = 0; i < sessions; ++i) {
    std::vector<uint8_t> input(200 + rng() % 1200);
    for (uint8_t& b : input) b = static_cast<uint8_t>(rng());
    if (const char* only = std::getenv("ZODI_SCREENS_ONLY"); only != nullptr && std::atoi(only) != i) continue;
    std::string failure = screens_session::run_screens_session(input.data(), input.size());
    ASSERT_EQ(failure, "") << "session " << i;
  }
}

}  // namespace
