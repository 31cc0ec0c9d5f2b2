// The commands of the file menu and the settings screen that write a file
// of their own, with their Nth file call failing or the editor killed
// there, for every N until the command no longer reaches it: F6 C (the
// document copied over an earlier file), F6 J (the hand-over text over an
// earlier zodisub.txt) and W (the settings over an earlier zodi.cfg). The
// file written is the earlier one or the whole new one, never a part; the
// document and the working copy (as a resume reads it) are never touched;
// W never says it wrote when it did not (it may say it failed when the new
// file is in place but its folder could not be forced); nothing is left
// beside.
#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <string>
#include <vector>

#include "tests/faults/fault_loop.h"
#include "tests/faults/menu_steps.h"
#include "tests/support/editor_session.h"
#include "tests/support/resumed_work_copy.h"

namespace {

using fault_test::Kind;
using zodi_test::EditorSession;
using zodi_test::kit_message;
using zodi_test::make_document;
using zodi_test::read_file;
using zodi_test::write_file;
namespace keys = zodi_test::keys;
using menu_steps::answered;

// Larger than the streams' 64 KB blocks, so that the copy takes several calls.
std::string book() {
  std::string body;
  for (int i = 0; i < 6000; ++i) body += "B C D E F G H I J K L \r\n";
  return make_document(body, 32, 18, 334);
}
const std::string kDocument = book();
const std::string kEarlier = "the earlier file\r\n";

enum class Command { kCopy, kHandOver, kSettings };

struct Target {
  const char* what;
  const char* file;  // the file the command writes
};
Target target(Command c) {
  return c == Command::kCopy ? Target{"F6 C", "out.zdi"}
         : c == Command::kHandOver ? Target{"F6 J", "zodisub.txt"} : Target{"settings W", "zodi.cfg"};
}

struct Outcome {
  std::string step;  // the step that did not come, when the run broke off
  std::string fault;
  bool written = false, refused = false;  // settings W: message 179, 180
  int status = -1;
  std::string doc, work, file;
  std::vector<std::string> leftovers;
};

// One run: doc.zdi loaded, the command typed up to its last key, the fault
// armed, the last key, then back to editing and the end.
Outcome run(Command c, long n, Kind kind) {
  EditorSession s;
  if (n > 0) s.use_program(fault_test::faulty("zodi"));
  write_file(s.folder().file("doc.zdi"), kDocument);
  write_file(s.folder().file(target(c).file), kEarlier);
  std::string report = s.folder().file("fault-report");
  Outcome o;
  bool started;
  {
    std::lock_guard<std::mutex> one_at_a_time(fault_test::start_lock());
    started = s.start({"doc.zdi"}, fault_test::fault_env(n, kind, report, true));
  }
  if (!started || !s.wait_for(kit_message(2))) {
    o.step = "the start";
    return o;
  }
  size_t mark = s.run().output().size();
  std::string last;
  bool typed = true;
  switch (c) {
    case Command::kCopy:
      s.type(keys::F(6));
      typed = answered(s, &mark, kit_message(21), "C") && answered(s, &mark, kit_message(114), "out.zdi");
      last = "\r";
      break;
    case Command::kHandOver:
      s.type(keys::F(6));
      typed = answered(s, &mark, kit_message(21), "J") && answered(s, &mark, kit_message(147), "handed over\r");
      last = "\r";
      break;
    case Command::kSettings:
      s.type(keys::F(5));
      typed = answered(s, &mark, kit_message(5), "");
      last = "W";
      break;
  }
  if (!typed) {
    o.step = "the prompts";
    return o;
  }
  s.run().pump(50);
  if (n > 0) s.run().signal(SIGUSR1);
  mark = s.run().output().size();
  s.type(last);
  // The command's end: "press a key" after the copy or the hand-over's
  // command, the settings' report; or the editor's end.
  const std::string cfg = s.folder().config();
  std::string refusal = kit_message(180, {cfg, "|"});
  refusal = refusal.substr(0, refusal.find('|'));  // the reason is the system's
  for (int waited = 0; waited < 5000; waited += 20) {
    const std::string& out = s.run().output();
    o.written = out.find(kit_message(179, {cfg}), mark) != std::string::npos;
    o.refused = out.find(refusal, mark) != std::string::npos;
    if (o.written || o.refused || out.find(kit_message(160), mark) != std::string::npos || !s.run().running()) break;
    s.run().pump(20);
  }
  if (n > 0 && s.run().running()) s.run().signal(SIGUSR2);
  if (s.run().running()) {
    s.run().pump(100);
    s.type(c == Command::kSettings ? keys::kEsc : " ");
    s.run().pump(100);
    s.type(keys::kEsc);
    if (s.run().wait_for(kit_message(9), 500)) s.type(keys::kEsc);
  }
  o.status = s.finish();
  o.fault = fault_test::fired(report);
  o.doc = read_file(s.folder().file("doc.zdi"));
  o.file = read_file(s.folder().file(target(c).file));
  o.leftovers = fault_test::leftovers(s.folder().path());
  o.work = zodi_test::resumed_work_copy(s.folder());
  return o;
}

void loop(Command c, Kind kind) {
  const Outcome reference = run(c, 0, kind);
  ASSERT_EQ(reference.step, "");
  const std::string& whole = reference.file;
  ASSERT_NE(whole, kEarlier) << target(c).what << " without faults wrote nothing";
  if (c == Command::kCopy) {
    ASSERT_EQ(whole, kDocument);
  }
  if (c == Command::kHandOver) {
    ASSERT_EQ(whole, "handed over\r\n");
  }
  fault_test::fault_loop<Outcome>(
      [&](long n) { return run(c, n, kind); },
      [&](long n, const Outcome& o) {
        SCOPED_TRACE(std::string(target(c).what) + ", " + fault_test::kind_name(kind) + " call " +
                     std::to_string(n) + ": " + (o.fault.empty() ? "not reached" : o.fault));
        EXPECT_EQ(o.step, "");
        EXPECT_TRUE(o.doc == kDocument) << "the document was touched";
        EXPECT_TRUE(o.work == kDocument) << "the working copy holds " << o.work.size() << " bytes";
        EXPECT_TRUE(o.file == kEarlier || o.file == whole)
            << target(c).file << " holds " << o.file.size() << " bytes, neither the earlier nor the new file";
        if (c == Command::kSettings && kind == Kind::kFail) {
          EXPECT_TRUE(o.written != o.refused) << "written " << o.written << ", refused " << o.refused;
          if (o.written) {
            EXPECT_TRUE(o.file == whole) << "\"written\", but the settings are the earlier ones";
          }
        }
        if (kind == Kind::kFail) {
          EXPECT_EQ(o.status, 0);
        } else if (!o.fault.empty()) {
          EXPECT_EQ(o.status, 128 + SIGKILL);
        }
        if (!fault_test::leftovers_allowed(kind, o.fault)) {
          EXPECT_TRUE(o.leftovers.empty()) << "left beside: " << fault_test::joined(o.leftovers);
        }
        return !o.fault.empty();
      });
}

TEST(MenuFaultLoop, CopyWithEachCallFailing) { loop(Command::kCopy, Kind::kFail); }
TEST(MenuFaultLoop, CopyKilledAtEachCall) { loop(Command::kCopy, Kind::kCrash); }
TEST(MenuFaultLoop, HandOverWithEachCallFailing) { loop(Command::kHandOver, Kind::kFail); }
TEST(MenuFaultLoop, HandOverKilledAtEachCall) { loop(Command::kHandOver, Kind::kCrash); }
TEST(MenuFaultLoop, SettingsWithEachCallFailing) { loop(Command::kSettings, Kind::kFail); }
TEST(MenuFaultLoop, SettingsKilledAtEachCall) { loop(Command::kSettings, Kind::kCrash); }

}  // namespace
