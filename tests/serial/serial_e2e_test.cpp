// End to end: the serial_probe program, which opens port 0 with the editor's
// fixed parameters, run as a user would with ZODI_COM1 naming the far end:
// a pseudo-terminal peer at 9600 baud, a capture file, a loopback TCP port,
// and far ends that cannot be opened.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "serial_test_support.h"

// Runs the probe as a child process and plays the far end of its serial line. Each test makes a
// temporary directory, starts the probe with its own ZODI_ settings and standard error sent to a
// file, then compares the bytes that arrived, the exit status and the messages. start_probe with
// wait_probe is for tests that must act while the child runs, such as accepting a connection.
// run_probe is for those that only look at the result afterwards.
extern char** environ;

namespace {

// posix_spawn takes this path as it stands and does not search PATH.
const std::string probe = std::string(ZODI_TOOLS_DIR) + "/serial_probe";

// The directory and everything in it go when the object leaves scope, so files must be read before
// then.
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/zodi-serial-e2e-XXXXXX";
    path = mkdtemp(dir);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts the probe with extra environment, standard error into a file.
pid_t start_probe(const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& stderr_path) {
  // Inherited ZODI_ variables are left out, so settings in the shell that runs the tests cannot
  // change a result. A test with no settings therefore really has nothing attached.
  std::vector<std::string> all_env;
  for (char** e = environ; *e; e++) {
    if (std::strncmp(*e, "ZODI_", 5) != 0) all_env.push_back(*e);
  }
  all_env.insert(all_env.end(), env.begin(), env.end());
  // These pointers refer into the strings of all_env, which must not change until the spawn is
  // done. Both arrays need the closing null.
  std::vector<char*> envp;
  for (std::string& e : all_env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_s = {probe};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC makes the file hold the messages of the latest run only, even when several runs share
  // a path.
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // EXPECT is used because ASSERT cannot appear in a function that returns a value.
  EXPECT_EQ(rc, 0);
  return pid;
}

int wait_probe(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A probe killed by a signal gives -1, so it cannot pass for a normal exit with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_probe(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const std::string& stderr_path) {
  return wait_probe(start_probe(args, env, stderr_path));
}

// Reads from fd until `want` bytes have come, or 30 seconds pass.
std::string read_bytes(int fd, size_t want) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
    // Waiting in steps of 100 ms lets the loop look at its deadline even if nothing ever arrives.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[1024];
    // No more than the missing bytes are read, so what follows stays in the descriptor for the
    // next call.
    ssize_t n = read(fd, buf, std::min(sizeof buf, want - got.size()));
    if (n <= 0) break;  // the far end closed
    got.append(buf, n);
  }
  return got;
}

TEST(SerialEndToEnd, EditorParametersExchangeBytesWithPseudoTerminalAt9600) {
  TempDir dir;
  std::string link = dir.path + "/com1";
  std::string err = dir.path + "/stderr";
  pid_t pid = start_probe({"echo"}, {"ZODI_COM1=pty", "ZODI_COM1_PTY_LINK=" + link}, err);
  // The link appearing is the sign that the probe has created its pseudo-terminal.
  ASSERT_TRUE(serial_test::wait_for([&] { return access(link.c_str(), F_OK) == 0; }));
  int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t;
  tcgetattr(fd, &t);
  // Without raw mode the terminal would echo, wait for line ends and treat 0x04 as end of file, so
  // the bytes would not pass unchanged.
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  // Reading the greeting first keeps it out of the echoed bytes and shows that the probe is
  // listening.
  EXPECT_EQ(read_bytes(fd, 7), "READY\r\n");

  std::string out;
  // The values are 0 and 0x80 to 0xE2, so 0x04, which makes the probe finish, never occurs in the
  // data.
  for (int i = 0; i < 600; i++) out += static_cast<char>(i % 4 == 3 ? 0x00 : 0x80 + i % 100);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
  std::string back = read_bytes(fd, out.size());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(back == out) << "echoed " << back.size() << " of " << out.size();
  // 600 characters of 10 bits take 0.625 s at 9600 baud. The factor 0.8 lowers the limit to 0.5 s.
  EXPECT_GE(seconds, 0.8 * out.size() * 10 / 9600) << "paced at 9600 baud";

  ASSERT_EQ(write(fd, "\x04", 1), 1);
  EXPECT_EQ(read_bytes(fd, 1), "\x04");
  EXPECT_EQ(wait_probe(pid), 0);
  close(fd);
  EXPECT_NE(read_file(err).find("pseudo-terminal /dev/pts/"), std::string::npos);
  EXPECT_NE(access(link.c_str(), F_OK), 0) << "link removed at exit";
}

TEST(SerialEndToEnd, CaptureFileGetsEveryByteAppended) {
  TempDir dir;
  std::string file = dir.path + "/capture.bin";
  std::string err = dir.path + "/stderr";
  for (int run = 0; run < 2; run++) {
    // The letter G is no hexadecimal digit, so it ends the \x1b escape. A letter from A to F there
    // would be read as part of the number.
    EXPECT_EQ(run_probe({"send", "HELLO\x1b\x1bG"}, {"ZODI_COM1=file:" + file}, err), 0);
  }
  EXPECT_EQ(read_file(file), "HELLO\x1b\x1bGHELLO\x1b\x1bG");
  EXPECT_EQ(read_file(err), "");
}

TEST(SerialEndToEnd, LoopbackTcpPort) {
  TempDir dir;
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, so the system picks a free one and getsockname reads it back.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  // Listening starts before the probe does, so its connection cannot arrive too early and be
  // refused.
  ASSERT_EQ(listen(listener, 1), 0);
  std::string spec = "ZODI_COM1=tcp:127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  pid_t pid = start_probe({"send", "over tcp"}, {spec, "ZODI_COM1_PACE=0"}, dir.path + "/err");
  int fd = accept(listener, nullptr, nullptr);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(read_bytes(fd, 8), "over tcp");
  EXPECT_EQ(wait_probe(pid), 0);
  close(fd);
  close(listener);
}

// A far end that cannot be opened is reported before anything else happens,
// and the port still works with nothing attached.
TEST(SerialEndToEnd, UnopenableFarEndIsReportedAndPortStillWorks) {
  const char* specs[] = {"unix:/nonexistent/zodi.sock", "/dev/nonexistent-zodi-tty",
                         "tcp:10.1.2.3:4000",           "tcp:127.0.0.1:notaport",
                         "tcp:localhost:0",             "carrier-pigeon"};
  for (const char* spec : specs) {
    SCOPED_TRACE(spec);
    TempDir dir;
    std::string err = dir.path + "/stderr";
    // The exit status is still 0: sending into nothing counts as success, and only the message
    // tells the user.
    EXPECT_EQ(run_probe({"send", "lost"}, {std::string("ZODI_COM1=") + spec}, err), 0);
    std::string message = read_file(err);
    EXPECT_NE(message.find("COM1"), std::string::npos) << message;
    EXPECT_NE(message.find("nothing is attached"), std::string::npos) << message;
  }
}

// A device path must name a serial device: a document named there by
// mistake (for file:PATH) keeps its bytes, while a terminal device (here a
// pseudo-terminal's slave, standing in for /dev/ttyUSB0) is driven.
TEST(SerialEndToEnd, ADevicePathThatIsNoDeviceIsLeftAlone) {
  TempDir dir;
  std::string document = dir.path + "/book.zdi";
  { std::ofstream(document) << "a transcriber's book"; }
  std::string err = dir.path + "/stderr";
  EXPECT_EQ(run_probe({"send", "lost"}, {"ZODI_COM1=" + document, "ZODI_COM1_PACE=0"}, err), 0);
  EXPECT_EQ(read_file(document), "a transcriber's book");
  EXPECT_NE(read_file(err).find("not a serial device"), std::string::npos) << read_file(err);

  // The slave side can be opened only after grantpt and unlockpt, so both come before the probe is
  // given its name.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slave = ptsname(master);
  EXPECT_EQ(run_probe({"send", "sent"}, {"ZODI_COM1=" + slave, "ZODI_COM1_PACE=0"}, err), 0);
  // The probe has already exited, but the bytes it wrote to the slave are still waiting at the
  // master.
  EXPECT_EQ(read_bytes(master, 4), "sent") << read_file(err);
  close(master);
}

TEST(SerialEndToEnd, NothingAttachedStillTakesTheLineTime) {
  TempDir dir;
  std::string text(96, 'z');  // 96 characters at 9600 baud: 100 ms
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_probe({"send", text}, {}, dir.path + "/err"), 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 96 characters take 0.1 s, or 0.08 s after the 0.8 allowance. The 16 that may still sit in the
  // FIFO at exit take off about 0.017 s, leaving roughly 0.063 s.
  EXPECT_GE(seconds, 0.8 * 96 * 10 / 9600 - 16 * 10.0 / 9600) << "all but a FIFO's worth paced";
  EXPECT_EQ(read_file(dir.path + "/err"), "");
}

TEST(SerialEndToEnd, PtyLinkNeverReplacesARegularFile) {
  TempDir dir;
  std::string link = dir.path + "/precious";
  { std::ofstream(link) << "keep me"; }
  std::string err = dir.path + "/stderr";
  // Refusing the link is not fatal: the probe must still send and exit with 0 while the file keeps
  // its contents.
  EXPECT_EQ(run_probe({"send", "x"}, {"ZODI_COM1=pty", "ZODI_COM1_PTY_LINK=" + link,
                                      "ZODI_COM1_PACE=0"}, err), 0);
  EXPECT_EQ(read_file(link), "keep me");
  EXPECT_NE(read_file(err).find("not replaced"), std::string::npos);
}

}  // namespace
