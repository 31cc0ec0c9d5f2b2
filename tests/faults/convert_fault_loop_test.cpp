// zodiimp and zodiexp with their Nth file call failing, or the program
// killed there, for every N until the conversion no longer reaches it, with
// and without an earlier file at the output name. A failed run ends with
// status 1 and one line saying why, and leaves the earlier output as it
// was (or none); a killed run leaves the earlier output or the whole new
// one, never a part of one at the output name; nothing but the output is
// left in the folder after a run that was not killed.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/convert/convert_fixture.h"
#include "tests/faults/fault_loop.h"

namespace {

using fault_test::Kind;
using kit_test::ConvertFolder;
using zodi_test::read_file;
using zodi_test::write_file;

const std::string kEarlier = "an earlier output";

// More than one of the converters' 1 MB blocks each way.
std::string binary_cells() {
  std::string s;
  for (int i = 0; i < 40000; ++i) {
    s += static_cast<char>(30);
    for (int c = 0; c < 30; ++c) s += static_cast<char>((i + c) % 2 ? 0x08 : 0x80);
  }
  return s + "\xff";
}

std::string document() {
  std::string body;
  for (int i = 0; i < 30000; ++i) body += "A B C D E F G H I J \r\n";
  return zodi_test::make_document(body);
}

struct Program {
  const char* name;
  std::string input;
};

struct Outcome {
  kit_test::RunResult result;
  std::string fault;  // "" : nothing faulted
  std::string output;
  bool output_exists = false;
  std::vector<std::string> names;
};

Outcome run(const Program& p, long n, Kind kind, bool earlier) {
  ConvertFolder f;
  zodi_test::TempDir reports;
  std::string report = reports.file("report");
  write_file(f.file("in"), p.input);
  if (earlier) write_file(f.file("out"), kEarlier);
  std::vector<std::string> env = {"ZODI_CODESET=utf8"};
  if (n > 0) {
    for (const auto& [k, v] : fault_test::fault_env(n, kind, report, false)) env.push_back(k + "=" + v);
  }
  std::string program = n > 0 ? fault_test::faulty(p.name) : kit_test::kit_program(p.name);
  Outcome o;
  {
    std::lock_guard<std::mutex> one_at_a_time(fault_test::start_lock());
    o.result = kit_test::run_in(f.dir.path(), program, {"in", "out"}, env);
  }
  o.fault = fault_test::fired(report);
  o.output = read_file(f.file("out"));
  o.output_exists = zodi_test::file_exists(f.file("out"));
  o.names = f.names();
  return o;
}

void loop(const Program& p, Kind kind, bool earlier) {
  const std::string converted = run(p, 0, kind, false).output;
  ASSERT_GT(converted.size(), 300000u) << "the conversion without faults failed";
  fault_test::fault_loop<Outcome>(
      [&](long n) { return run(p, n, kind, earlier); },
      [&](long n, const Outcome& o) {
        SCOPED_TRACE(std::string(p.name) + (earlier ? " over an earlier output, " : ", ") +
                     fault_test::kind_name(kind) + " call " + std::to_string(n) + ": " +
                     (o.fault.empty() ? "not reached" : o.fault));
        bool whole = o.output == converted;
        bool as_before = earlier ? o.output == kEarlier : !o.output_exists;
        EXPECT_TRUE(whole || as_before) << "the output holds " << o.output.size() << " bytes";
        if (kind == Kind::kCrash && !o.fault.empty()) {
          EXPECT_EQ(o.result.status, 128 + SIGKILL);
        } else if (o.result.status == 0) {
          EXPECT_TRUE(whole) << "status 0, but the output is not the conversion";
          EXPECT_EQ(o.result.err, "");
        } else {
          EXPECT_EQ(o.result.status, 1);
          // One line, naming the program and the file.
          EXPECT_EQ(o.result.err.rfind(std::string(p.name) + ": ", 0), 0u) << o.result.err;
          EXPECT_EQ(o.result.err.find('\n'), o.result.err.size() - 1) << o.result.err;
        }
        if (!fault_test::leftovers_allowed(kind, o.fault)) {
          std::vector<std::string> want = {"in"};
          if (o.output_exists) want.push_back("out");
          want.push_back("zodi.dic");
          EXPECT_EQ(o.names, want) << "left in the folder: " << fault_test::joined(o.names);
        }
        if (o.fault.empty()) {
          EXPECT_EQ(o.result.status, 0) << "the run without a fault failed: " << o.result.err;
        }
        return !o.fault.empty();
      });
}

const Program kImport = {"zodiimp", binary_cells()};
const Program kExport = {"zodiexp", document()};

TEST(ConvertFaultLoop, ZodiimpWithEachCallFailing) {
  loop(kImport, Kind::kFail, true);
  loop(kImport, Kind::kFail, false);
}
TEST(ConvertFaultLoop, ZodiimpKilledAtEachCall) {
  loop(kImport, Kind::kCrash, true);
  loop(kImport, Kind::kCrash, false);
}
TEST(ConvertFaultLoop, ZodiexpWithEachCallFailing) {
  loop(kExport, Kind::kFail, true);
  loop(kExport, Kind::kFail, false);
}
TEST(ConvertFaultLoop, ZodiexpKilledAtEachCall) {
  loop(kExport, Kind::kCrash, true);
  loop(kExport, Kind::kCrash, false);
}

}  // namespace
