// The main program and the interrupt thread working both rings at once: a
// long unpaced loopback stream through small rings, so that both indexes of
// both rings wrap constantly and the transmitter goes idle and restarts
// after almost every byte. Nothing may be lost, repeated or reordered, and
// the transmitter must never stall with bytes queued. Runs under TSan too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/pc_hardware.h"
#include "platform/pc_registers.h"
#include "serial/serial_driver.h"
#include "serial_test_support.h"

using namespace serial_test;

namespace {

Rings rings;

constexpr int STREAM_BYTES = 40000;
constexpr uint16_t TX_RING = 7;
constexpr uint16_t RX_RING = 23;  // holds everything in flight: no drops by design

uint8_t pattern(int i) { return static_cast<uint8_t>((i * 31 + i / 251) & 0xFF); }

TEST(SerialStress, BothRingsWorkedConcurrently) {
  for (const char* model : {"16550A", "16450"}) {
    SCOPED_TRACE(model);
    fresh_machine({{"ZODI_COM1_PACE", "0"}, {"ZODI_UART", model}});
    SerialParams p = editor_params(rings, TX_RING, RX_RING);
    ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
    outportb(0x3F8 + UART_MCR, inportb(0x3F8 + UART_MCR) | UART_MCR_LOOP);

    int sent = 0;
    int received = 0;
    int refused = 0;
    auto last_progress = std::chrono::steady_clock::now();
    while (received < STREAM_BYTES) {
      bool progress = false;
      while (sent < STREAM_BYTES && sent - received < RX_RING) {
        int16_t result = serial_putc(0, pattern(sent));
        if (result == SERIAL_TX_FULL) {
          refused++;
          break;
        }
        ASSERT_EQ(result, SERIAL_OK);
        sent++;
        progress = true;
      }
      while (serial_rx_count(0) > 0) {
        uint8_t byte = serial_getc(0);
        ASSERT_EQ(byte, pattern(received)) << "byte " << received;
        received++;
        progress = true;
      }
      ASSERT_TRUE(serial_check(0));
      auto now = std::chrono::steady_clock::now();
      if (progress) {
        last_progress = now;
      } else {
        ASSERT_LT(now - last_progress, std::chrono::seconds(5))
            << "stalled: sent " << sent << " received " << received << " queued "
            << serial_tx_count(0);
        std::this_thread::yield();
      }
    }
    EXPECT_EQ(serial_tx_count(0), 0);
    EXPECT_EQ(serial_close(0), SERIAL_OK);
    pc_machine_stop();
  }
}

}  // namespace
