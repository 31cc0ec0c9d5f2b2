// serial_test_support.h - helpers shared by the serial tests: a fresh
// emulated machine with a chosen environment, the suite's fixed port
// parameters, and bounded waits for the machine's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

#include "platform/pc_hardware.h"
#include "serial/serial_driver.h"

namespace serial_test {

inline const char* const machine_env[] = {
    "ZODI_UART", "ZODI_COM1", "ZODI_COM1_PACE", "ZODI_COM1_PTY_LINK", "ZODI_COM1_IRQ",
    "ZODI_COM2", "ZODI_COM2_PACE", "ZODI_COM3", "ZODI_COM4"};

// Stops the machine, forgets the port table and sets the environment the
// next machine starts with (all other machine variables unset).
inline void fresh_machine(std::initializer_list<std::pair<const char*, std::string>> env) {
  pc_machine_stop();
  serial_reset();
  for (const char* name : machine_env) unsetenv(name);
  for (const auto& [name, value] : env) setenv(name, value.c_str(), 1);
}

// The editor's fixed parameters (9600 baud 8N1, COM1, IRQ 4, 1,024-byte rings).
struct Rings {
  uint8_t tx[65535];
  uint8_t rx[65535];
};

inline SerialParams editor_params(Rings& rings, uint16_t tx_size = 1024, uint16_t rx_size = 1024) {
  return SerialParams{7, 0x03, 1, rings.tx, rings.rx, tx_size, rx_size, 0x3F8, 4, 1};
}

// Polls `done` every millisecond until it holds or `limit` passes.
inline bool wait_for(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace serial_test
