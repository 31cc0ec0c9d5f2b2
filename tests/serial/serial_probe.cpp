// serial_probe - a small program that uses port 0 the way the editor does
// (its fixed parameters: 9600 baud, 8N1, COM1, IRQ 4, 1,024-byte rings), for
// end-to-end tests of the driver and the emulated port's far ends.
//
//   serial_probe echo        send "READY\r\n", then echo every byte received
//                            until 0x04 (echoed too); wait until sent; close
//   serial_probe send TEXT   send TEXT, wait until sent, close
//
// Exit status 0 when done, 1 when the port does not open, 2 on a time-out.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "serial/serial_driver.h"

namespace {

constexpr int PROBE_RING_SIZE = 1024;
constexpr auto PROBE_LIMIT = std::chrono::seconds(60);

uint8_t tx_ring[PROBE_RING_SIZE];
uint8_t rx_ring[PROBE_RING_SIZE];
const SerialParams probe_params = {7, 0x03, 1, tx_ring, rx_ring, PROBE_RING_SIZE,
                                   PROBE_RING_SIZE, 0x3F8, 4, 1};
const auto probe_start = std::chrono::steady_clock::now();

bool timed_out() { return std::chrono::steady_clock::now() - probe_start > PROBE_LIMIT; }

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

bool put(uint8_t byte) {
  while (serial_putc(0, byte) == SERIAL_TX_FULL) {
    if (timed_out()) return false;
    pause();
  }
  return true;
}

bool put_text(const char* text) {
  for (const char* c = text; *c; c++) {
    if (!put(static_cast<uint8_t>(*c))) return false;
  }
  return true;
}

bool echo() {
  if (!put_text("READY\r\n")) return false;
  for (;;) {
    if (serial_rx_count(0) == 0) {
      if (timed_out()) return false;
      pause();
      continue;
    }
    uint8_t byte = serial_getc(0);
    if (!put(byte)) return false;
    if (byte == 0x04) return true;
  }
}

int finish(bool ok) {
  while (ok && serial_tx_count(0) > 0) {
    if (timed_out()) ok = false;
    pause();
  }
  serial_close(0);
  return ok ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool echo_mode = argc == 2 && std::strcmp(argv[1], "echo") == 0;
  bool send_mode = argc == 3 && std::strcmp(argv[1], "send") == 0;
  if (!echo_mode && !send_mode) {
    std::fprintf(stderr, "usage: serial_probe echo | serial_probe send TEXT\n");
    return 1;
  }
  int16_t result = serial_open(0, &probe_params);
  if (result != SERIAL_OK) {
    std::fprintf(stderr, "serial_probe: serial_open: %s\n", serial_result_name(result));
    return 1;
  }
  return finish(echo_mode ? echo() : put_text(argv[2]));
}
