// The crash table: the editor killed (SIGKILL) at many instants of typing
// bursts, a block copy, a save, the end, the fold of the journal and the
// file menu's commands on a book of 2,000 pages, then "zodi . /T" and the
// end (Enter). The document is then the one before the operation or the one
// after some completed part of it: never shorter, never cut, never another
// document's.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/editor_session.h"

namespace {

using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;

// 2,000 pages of 18 lines of 28 cells (about 2 MB), a blank cell before
// each break and a page break now and then.
std::string book() {
  std::string b;
  for (int p = 0; p < 2000; ++p) {
    for (int l = 0; l < 18; ++l) {
      for (int c = 0; c < 27; ++c) {
        b += static_cast<char>('A' + (p + l + c) % 26);
        b += ' ';
      }
      b += (l == 17 && p % 7 == 3) ? "  \f " : "  \r\n";
    }
  }
  return b;
}

struct Operation {
  const char* name;
  std::string setup;  // keys typed and waited for before the operation
  std::string keys;   // the operation, killed at each delay
  int burst;          // cells the keys type one after another (0: one command)
};

// Ends the editor at its question: answer when it asks, until it says it
// has ended (message 0).
void end_at_question(zodi_test::PtyRunner& run, const char* answer) {
  const std::string question = kit_message(9);
  const std::string ended = kit_message(0);
  for (int waited = 0; waited < 20000; waited += 20) {
    const std::string screen = run.screen().text();
    if (screen.find(ended) != std::string::npos) break;
    if (screen.find(question) != std::string::npos) {
      run.send(answer);
      answer = "";
    }
    run.pump(20);
  }
  run.wait_exit(20000);
}

// Waits until the screen shows one of the texts; its index, or -1.
int wait_for_any(zodi_test::PtyRunner& run, const std::vector<std::string>& texts, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    const std::string screen = run.screen().text();
    for (size_t i = 0; i < texts.size(); ++i) {
      if (screen.find(texts[i]) != std::string::npos) return static_cast<int>(i);
    }
    run.pump(20);
  }
  return -1;
}

// The position report on row 2 ("P.-L.-C."): the commands typed before
// the "/" that asked for it are done.
bool position_shown(zodi_test::PtyRunner& run) {
  for (int waited = 0; waited <= 10000; waited += 20) {
    const std::string row = run.screen().row(2);
    if (row.find("-L") != std::string::npos && row.find("-C") != std::string::npos) return true;
    run.pump(20);
  }
  return false;
}

// A run: the setup, then the operation; killed after delay_ms (-1: not
// killed, the editor ended with Esc and Esc). The body the folder's
// working copy then resumes to (after "zodi . /T" and Enter at the end).
std::string run(const Operation& op, int delay_ms, std::string* before) {
  EditorSession s;
  s.configure({"-i=1", "-b=1"});
  const std::string doc = s.folder().file("book.zdi");
  write_file(doc, make_document(book(), 32, 18, 2000));
  write_file(s.folder().file("pages.zdi"), make_document("K K \r\nK \f L \r\n", 32, 18, 2));
  if (!s.start({"book.zdi"}) || !s.wait_for(kit_message(2))) return "no start";
  s.type(op.setup + "/");
  if (!position_shown(s.run())) return "no setup";
  if (before != nullptr) {
    // What the setup left: ended without the operation, resumed.
    s.type(keys::kEsc);
    end_at_question(s.run(), keys::kEsc);
  } else {
    s.type(op.keys);
    if (delay_ms < 0) {
      s.run().pump(300);
      s.type(keys::kEsc);
      end_at_question(s.run(), keys::kEsc);
    } else {
      s.run().pump(delay_ms);
      s.run().signal(SIGKILL);
      s.finish();
    }
  }
  zodi_test::PtyRunner again;
  zodi_test::RunOptions o;
  o.program = zodi_test::kit_program("zodi");
  o.args = {".", "/T"};
  o.env["ZODI_BASE"] = s.folder().base();
  o.cwd = s.folder().path();
  if (!again.start(o)) return "no resume";
  // Saved with F8 (the end's Enter would wait a second), then ended; a
  // refused resume ends by itself.
  if (wait_for_any(again, {kit_message(2), kit_message(175), kit_message(0)}, 10000) == 0) {
    again.send(keys::F(8));
    again.wait_for(kit_message(8), 10000);
    again.send(keys::kEsc);
  }
  end_at_question(again, keys::kEsc);
  std::string saved = read_file(doc);
  if (before != nullptr) *before = saved;
  return saved.size() >= 64 ? saved.substr(64) : "cut: " + saved;
}

TEST(CrashTable, EveryInstantLeavesTheDocumentBeforeOrAfterACompletedCommand) {
  const std::string menu = keys::F(6);
  std::vector<Operation> ops = {
      {"a typing burst in the middle", menu + "M1000\r", "f.f.f.f.f.f.f.f.f.f.", 10},
      {"a block copy", std::string("(") + keys::kDown + keys::kDown + ")" + menu + "M1500\r", "C", 0},
      {"a save", "f.", keys::F(8), 0},
      {"the end with its backup", "f.", std::string(keys::kEsc) + keys::kEnter, 0},
      {"the fold at the end", "f.d.f.", std::string(keys::kEsc) + keys::kEsc, 0},
      {"F6 < pages of another document", menu + "M10\r", menu + "<1\r2\rpages.zdi\r\r", 0},
      {"F6 B a split", "", menu + "B1900\rtail.zdi\r\r", 0},
      {"F6 P page numbers", menu + "M1990\r", menu + "P\r\r", 0},
      {"F6 X blanks removed", "", menu + "X", 0},
      {"F6 F the page format", "", menu + "F3216\r", 0},
  };
  const int delays[] = {0, 3, 8, 20, 50};
  for (const Operation& op : ops) {
    std::string before;
    (void)run(op, -1, &before);
    before = before.size() >= 64 ? before.substr(64) : before;
    std::string after = run(op, -1, nullptr);
    std::vector<std::string> allowed = {before, after};
    if (op.burst > 0) {
      // The cells go in one after another at the cursor: every count of
      // them from none to all is a document some completed command left.
      size_t at = 0;
      while (at < after.size() && at < before.size() && after[at] == before[at]) ++at;
      for (int k = 1; k < op.burst; ++k) {
        std::string state = before;
        for (int i = 0; i < k; ++i) state.insert(at, "A ");
        allowed.push_back(state);
      }
    }
    for (int delay : delays) {
      std::string got = run(op, delay, nullptr);
      bool known = false;
      for (const std::string& a : allowed) known = known || got == a;
      EXPECT_TRUE(known) << op.name << ", killed after " << delay << " ms: " << got.size() << " bytes (before "
                         << before.size() << ", after " << after.size() << ")";
    }
  }
}

}  // namespace
