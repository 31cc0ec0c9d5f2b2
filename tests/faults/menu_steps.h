// Steps of an editing session that the fault tests share: an edit saved at
// the end's question, the file menu's page commands (F6 > and B), its copy
// (F6 C) and its text hand-over (F6 J), each typed as a user types them and
// waiting for each prompt before answering it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/editor_session.h"

namespace menu_steps {

namespace keys = zodi_test::keys;
using zodi_test::EditorSession;
using zodi_test::kit_message;

// Types dot 1 over the first cell, goes back to the main screen and ends
// with Enter at the question (the document saved).
inline void edit_and_save(EditorSession& s) {
  ASSERT_TRUE(s.type_and_wait("f.", "あ"));
  s.type(keys::kTab);
  s.run().pump(100);
  ASSERT_TRUE(s.type_and_wait(keys::kEsc, kit_message(9)));
  s.type(keys::kEnter);
}

// Waits for a prompt's text printed from *mark on (*mark then moves past
// it), then types; false when the prompt did not come.
inline bool answered(EditorSession& s, size_t* mark, const std::string& prompt, const std::string& typed) {
  if (!s.run().wait_output(prompt, 5000, *mark)) return false;
  *mark = s.run().output().find(prompt, *mark) + prompt.size();
  s.run().pump(20);
  s.type(typed);
  return true;
}

// The same for a prompt message of the catalogue, failing the test when it
// does not come.
inline void answer(EditorSession& s, size_t* mark, int prompt, const std::string& typed) {
  ASSERT_TRUE(answered(s, mark, kit_message(prompt), typed)) << "prompt " << prompt;
}

enum class PageCommand { kWritePages, kSplit };

// F6 > (page 1 to out.zdi) or F6 B (from page 2 on to out.zdi), with Enter
// at the question whether to write over out.zdi when there is one; then the
// end without saving.
inline void page_command(EditorSession& s, PageCommand command, bool out_exists = true) {
  ASSERT_TRUE(s.type_and_wait(keys::F(6), kit_message(21)));
  size_t mark = s.run().output().size();
  if (command == PageCommand::kWritePages) {
    s.type(">");
    answer(s, &mark, 94, "1\r");
    answer(s, &mark, 96, "1\r");
    answer(s, &mark, 102, "out.zdi\r");
  } else {
    s.type("B");
    answer(s, &mark, 106, "2\r");
    answer(s, &mark, 108, "out.zdi\r");
  }
  if (out_exists) answer(s, &mark, 104, keys::kEnter);
  answer(s, &mark, 110, " ");
  s.run().pump(100);
  s.type(keys::kEsc);
  if (s.run().wait_for(kit_message(9), 1000)) s.type(keys::kEsc);
}

// F6 C: the document copied to out.zdi; then the end.
inline void copy_document(EditorSession& s) {
  ASSERT_TRUE(s.type_and_wait(keys::F(6), kit_message(21)));
  size_t mark = s.run().output().size();
  s.type("C");
  answer(s, &mark, 114, "out.zdi\r");
  answer(s, &mark, 160, " ");
  s.run().pump(200);
  s.type(keys::kTab);
  s.run().pump(200);
  s.type(keys::kEsc);
}

// F6 J: "handed over" written to zodisub.txt; then the end.
inline void handover(EditorSession& s) {
  ASSERT_TRUE(s.type_and_wait(keys::F(6), kit_message(21)));
  size_t mark = s.run().output().size();
  s.type("J");
  answer(s, &mark, 147, "handed over\r");
  s.run().pump(50);
  s.type("\r");
  ASSERT_TRUE(s.run().wait_output(kit_message(148), 5000, mark));
  s.run().pump(200);
  s.type(" ");
  s.run().pump(200);
  s.type(keys::kTab);
  s.run().pump(200);
  s.type(keys::kEsc);
}

}  // namespace menu_steps
