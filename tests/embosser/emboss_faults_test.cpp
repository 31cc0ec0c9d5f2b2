// zodiemb with its file calls failing one at a time, through the platform's
// fault seam: whichever call fails (opening, reading the message file, the
// table or the document), the run ends with status 1 or it reports success
// with every byte of the run on COM1, never a success with pages left out.
// Each run is zodiemb_main in a child process of its own, as a user's run
// is a process of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "embosser/embosser.h"
#include "platform/file_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using zodi_test::read_file;
using zodi_test::TempDir;

constexpr long kNoFault = 0;

struct Outcome {
  bool fired;          // the armed call was reached and failed
  std::string call;    // which call it was
  int status;          // zodiemb's exit status
  std::string stream;  // what reached COM1
  std::string shown;   // what the user saw
};

Outcome run_with_fault(const TempDir& dir, const std::vector<std::string>& args, long nth) {
  std::string com1 = dir.file("com1.bin");
  std::remove(com1.c_str());
  std::string fired = dir.file("fired.txt");
  std::remove(fired.c_str());
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(dir.file("shown.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    dup2(in, STDIN_FILENO);
    if (chdir(dir.path().c_str()) != 0) std::_Exit(99);
    setenv("ZODI_BASE", dir.file("zodiemb.").c_str(), 1);
    setenv("ZODI_COM1", ("file:" + com1).c_str(), 1);
    setenv("ZODI_COM1_PACE", "0", 1);
    setenv("ZODI_CODESET", "utf8", 1);
    if (nth != kNoFault) {
      file_faults_install();
      file_faults_report_to(open(fired.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
      file_faults_arm(nth, FAULT_FAIL);
    }
    std::vector<std::string> words = {"zodiemb"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::exit(zodiemb_main(static_cast<int>(words.size()), argv.data()));  // exit: the port drains
  }
  int status = -1;
  waitpid(pid, &status, 0);
  Outcome o;
  std::string report = read_file(fired);  // "N NAME\n"
  if (!report.empty() && report.back() == '\n') report.pop_back();
  o.fired = !report.empty();
  o.call = report;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.stream = read_file(com1);
  o.shown = read_file(dir.file("shown.txt"));
  return o;
}

// Fails each file call of a run of args on the document in turn.
void check_every_fault(const std::string& name, const std::string& bytes, const std::vector<std::string>& args) {
  TempDir dir;
  for (const char* f : {"zodiemb.msg", "zodiemb.dic"}) {
    ASSERT_TRUE(zodi_test::copy_file_bytes(zodi_test::kit_dir() + "/" + f, dir.file(f)));
  }
  ASSERT_TRUE(zodi_test::write_file(dir.file(name), bytes));

  Outcome whole = run_with_fault(dir, args, kNoFault);
  ASSERT_EQ(whole.status, 0) << whole.shown;
  ASSERT_GT(whole.stream.size(), 1000u);
  int reads_failed = 0;
  long nth = 1;
  for (; nth < 500; nth++) {
    SCOPED_TRACE("call " + std::to_string(nth));
    Outcome o = run_with_fault(dir, args, nth);
    if (!o.fired) {
      EXPECT_EQ(o.status, 0) << o.shown;
      EXPECT_TRUE(o.stream == whole.stream);
      break;
    }
    reads_failed += o.call.find("read") != std::string::npos;
    if (o.status == 0) {
      EXPECT_TRUE(o.stream == whole.stream) << o.call << ": success with " << o.stream.size() << " of "
                                            << whole.stream.size() << " bytes\n" << o.shown;
    } else {
      EXPECT_EQ(o.status, 1) << o.call << "\n" << o.shown;
      // A document that could not be read is said to be so, not to be empty.
      EXPECT_EQ(o.shown.find("打ち出す行がありません"), std::string::npos) << o.call << "\n" << o.shown;
    }
  }
  EXPECT_LT(nth, 500) << "the run never got past its faults";
  EXPECT_GT(reads_failed, 3) << "the document's reads were reached";
}

TEST(ZodiembFaults, AFailedFileCallNeverPassesForAWholeRun) {
  // Three pages of long lines (their cells past the 32nd are not embossed),
  // so that the skip to page 2 and the pages sent take several reads.
  std::string line;
  for (int i = 0; i < 2000; i++) line += "A ";
  std::string page;
  for (int i = 0; i < 18; i++) page += line + "\r\n";
  check_every_fault("doc.zdi", zodi_test::make_document(page + page + page, 32, 18, 3), {"doc.zdi", "2", "3", "2"});
}

TEST(ZodiembFaults, AFailedFileCallNeverPassesForAWholeBrfRun) {
  // A BRF is read through twice before the run (its page format, its page
  // count), then again for the pages sent.
  std::string page;
  for (int i = 0; i < 25; i++) page += std::string(1000, 'A') + "\r\n";
  check_every_fault("doc.brf", page + "\f" + page + "\f" + page, {"doc.brf", "2", "3", "2"});
}

}  // namespace
