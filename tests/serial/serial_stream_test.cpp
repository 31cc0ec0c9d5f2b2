// Streams both ways at once between the driver and a peer on a real
// pseudo-terminal or Unix socket, paced at the programmed baud rate:
// thousands of bytes, nothing lost or reordered, and the stream takes at
// least (loosely) the time the baud rate gives it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/pc_hardware.h"
#include "serial/serial_driver.h"
#include "serial_test_support.h"

using namespace serial_test;

namespace {

Rings rings;

std::string make_temp_dir() {
  char dir[] = "/tmp/zodi-serial-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  return dir;
}

std::string pattern(int n, int seed) {
  std::string s(n, 0);
  for (int i = 0; i < n; i++) s[i] = static_cast<char>((i * seed + i / 256) & 0xFF);
  return s;
}

// The peer writes `out` and reads until it has as many bytes as `expect`.
void play_peer(int fd, const std::string& out, size_t expect, std::string* in) {
  size_t written = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((written < out.size() || in->size() < expect) &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, static_cast<short>(POLLIN | (written < out.size() ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (p.revents & POLLOUT) {
      ssize_t n = write(fd, out.data() + written, out.size() - written);
      if (n > 0) written += n;
    }
    if (p.revents & POLLIN) {
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) in->append(buf, n);
    }
  }
}

// Runs one two-way stream through port 0 at a baud index; the peer is
// already connected on peer_fd (non-blocking).
void stream(int peer_fd, uint16_t baud_index, int bytes) {
  const std::string to_port = pattern(bytes, 37);
  const std::string to_peer = pattern(bytes, 101);
  std::string peer_got;
  std::string port_got;
  auto start = std::chrono::steady_clock::now();
  std::thread peer(play_peer, peer_fd, to_port, to_peer.size(), &peer_got);
  size_t sent = 0;
  auto deadline = start + std::chrono::seconds(60);
  while ((sent < to_peer.size() || port_got.size() < to_port.size()) &&
         std::chrono::steady_clock::now() < deadline) {
    bool busy = false;
    while (sent < to_peer.size() &&
           serial_putc(0, static_cast<uint8_t>(to_peer[sent])) == SERIAL_OK) {
      sent++;
      busy = true;
    }
    while (serial_rx_count(0) > 0) {
      port_got += static_cast<char>(serial_getc(0));
      busy = true;
    }
    if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  peer.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(port_got == to_port) << "port received " << port_got.size() << " of " << bytes;
  EXPECT_TRUE(peer_got == to_peer) << "peer received " << peer_got.size() << " of " << bytes;
  double baud = 115200.0 / baud_divisors[baud_index];
  double nominal = bytes * 10 / baud;  // 8N1: ten bits a character
  EXPECT_GE(seconds, 0.8 * nominal) << "faster than " << baud << " baud";
}

struct Speed {
  uint16_t baud_index;
  int bytes;
};
const Speed speeds[] = {{7, 2000}, {11, 20000}};  // 9600 and 115200 baud, ~2 s each

void open_port(uint16_t baud_index) {
  SerialParams p = editor_params(rings);
  p.baud_index = baud_index;
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
}

TEST(SerialStream, PseudoTerminalBothWays) {
  for (const Speed& s : speeds) {
    SCOPED_TRACE(s.baud_index);
    std::string dir = make_temp_dir();
    std::string link = dir + "/com1";
    fresh_machine({{"ZODI_COM1", "pty"}, {"ZODI_COM1_PTY_LINK", link}});
    open_port(s.baud_index);
    int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << link;
    termios t;
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    stream(fd, s.baud_index, s.bytes);
    close(fd);
    EXPECT_EQ(serial_close(0), SERIAL_OK);
    pc_machine_stop();
    EXPECT_NE(access(link.c_str(), F_OK), 0) << "link removed at stop";
    rmdir(dir.c_str());
  }
}

TEST(SerialStream, UnixSocketBothWays) {
  for (const Speed& s : speeds) {
    SCOPED_TRACE(s.baud_index);
    std::string dir = make_temp_dir();
    std::string path = dir + "/sim.sock";
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    fresh_machine({{"ZODI_COM1", "unix:" + path}});
    open_port(s.baud_index);
    int fd = accept(listener, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    stream(fd, s.baud_index, s.bytes);
    EXPECT_EQ(serial_close(0), SERIAL_OK);
    pc_machine_stop();
    close(fd);
    close(listener);
    unlink(path.c_str());
    rmdir(dir.c_str());
  }
}

// A serial device path: the test holds the master of a pseudo-terminal and
// names its slave as the device, whose termios show what the UART was given.
// (A pty keeps the speed, stop bits and parity sense, but always reports 8
// data bits without parity, so those two are not checked here.)
TEST(SerialDevice, TermiosFollowsDivisorAndLineControl) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  char slave[128];
  ASSERT_EQ(ptsname_r(master, slave, sizeof slave), 0);
  int watch = open(slave, O_RDWR | O_NOCTTY);  // keeps the slave's settings readable
  fresh_machine({{"ZODI_COM1", slave}, {"ZODI_COM1_PACE", "0"}});
  struct Case {
    uint16_t baud_index;
    uint8_t line_control;
    speed_t speed;
    tcflag_t cflag;
  };
  const Case cases[] = {{7, 0x03, B9600, 0},
                        {11, 0x1E, B115200, CSTOPB},
                        {4, 0x0A, B1200, PARODD}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud_index);
    SerialParams p = editor_params(rings);
    p.baud_index = c.baud_index;
    p.line_control = c.line_control;
    ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
    termios t;
    ASSERT_EQ(tcgetattr(watch, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB), c.cflag);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "raw: bytes pass unchanged";
    ASSERT_EQ(serial_putc(0, 'k'), SERIAL_OK);
    char got = 0;
    pollfd pf{master, POLLIN, 0};
    ASSERT_EQ(poll(&pf, 1, 5000), 1);
    ASSERT_EQ(read(master, &got, 1), 1);
    EXPECT_EQ(got, 'k');
    EXPECT_EQ(serial_close(0), SERIAL_OK);
  }
  pc_machine_stop();
  close(watch);
  close(master);
}

}  // namespace
