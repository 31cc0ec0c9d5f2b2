// Runs the kit's zodiemb as a user does, in a folder that is its base (its
// message file and table copied in by kit_files), with COM1 captured in
// com1.bin there and unpaced, the keys typed through a pipe that then ends.
// A com1.bin left by an earlier run is the caller's to remove.
#pragma once

#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zodi_test {

struct ZodiembRun {
  int status;
  std::string output;  // what the user saw (UTF-8)
  std::string stream;  // what reached COM1
};

// Copies the kit's zodiemb.msg and zodiemb.dic into dir.
inline bool zodiemb_kit_files(const TempDir& dir) {
  for (const char* f : {"zodiemb.msg", "zodiemb.dic"}) {
    if (!copy_file_bytes(kit_dir() + "/" + f, dir.file(f))) return false;
  }
  return true;
}

inline ZodiembRun run_zodiemb(const TempDir& dir, const std::vector<std::string>& args, const std::string& typed = "",
                              int timeout_ms = 30000) {
  RunOptions o;
  o.program = kit_program("zodiemb");
  o.args = args;
  o.env = {{"ZODI_BASE", dir.file("zodiemb.")}, {"ZODI_COM1", "file:" + dir.file("com1.bin")}, {"ZODI_COM1_PACE", "0"}};
  o.cwd = dir.path();
  o.stdin_pipe = true;
  PtyRunner p;
  EXPECT_TRUE(p.start(o));
  p.send(typed);
  p.close_input();
  ZodiembRun r;
  r.status = p.wait_exit(timeout_ms);
  r.output = p.output();
  r.stream = read_file(dir.file("com1.bin"));
  return r;
}

}  // namespace zodi_test
