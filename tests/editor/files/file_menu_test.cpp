// The file menu's own reading of a typed line: the hand-over's file line.
#include "editor/files/file_menu.h"

#include <gtest/gtest.h>

namespace {

TEST(HandOver, OnlyAFirstLineNamingATxtFileIsAFile) {
  struct Case {
    const char* line;
    int named;
  } cases[] = {
      {"<notes.TXT", 1},     {"<notes.txt", 1},  {"<a.b.Txt", 1}, {"<notes.doc", 0},
      {"notes.txt", 0},      {"<notes.txt2", 0}, {"<notes", 0},   {"<dir.txt/notes", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(names_text_file(c.line), c.named) << c.line;
}

}  // namespace
