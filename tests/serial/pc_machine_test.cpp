// The emulated machine itself: it starts on first use and stops without
// leaving a thread, sleeps when idle, and answers an interrupt nobody
// installed a handler for as the BIOS does.
#include <gtest/gtest.h>

#include <dirent.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "platform/pc_hardware.h"
#include "platform/pc_registers.h"
#include "serial/serial_driver.h"
#include "serial_test_support.h"

using namespace serial_test;

namespace {

Rings rings;

int thread_count() {
  int n = 0;
  DIR* dir = opendir("/proc/self/task");
  while (dirent* e = readdir(dir)) n += e->d_name[0] != '.';
  closedir(dir);
  return n;
}

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The threads once the count holds still: a joined thread leaves the
// kernel's list a moment after the join returns (longer on a loaded machine).
int settled_thread_count() {
  int last = thread_count();
  for (int i = 0; i < 100; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int now = thread_count();
    if (now == last) return now;
    last = now;
  }
  return last;
}

TEST(PcMachine, StartsOnFirstTouchAndStopsCleanly) {
  fresh_machine({});
  inportb(0x3F8 + UART_LSR);  // once first: a sanitizer may start a helper thread
  pc_machine_stop();
  int before = settled_thread_count();
  inportb(0x3F8 + UART_LSR);
  EXPECT_EQ(thread_count(), before + 1);
  pc_machine_stop();
  EXPECT_TRUE(wait_for([&] { return thread_count() == before; })) << thread_count() << " threads, " << before
                                                                    << " before";
  EXPECT_EQ(getvect(0x0C), nullptr) << "a fresh machine after a stop";
  pc_machine_stop();
}

TEST(PcMachine, IdleOpenPortSleeps) {
  fresh_machine({});
  SerialParams p = editor_params(rings);
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  double start = cpu_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(cpu_seconds() - start, 0.1) << "the idle machine must not spin";
  EXPECT_EQ(serial_close(0), SERIAL_OK);
  pc_machine_stop();
}

// No vector for IRQ 4: the interrupt is masked and ended, not repeated.
TEST(PcMachine, UnexpectedInterruptIsMaskedAndEnded) {
  fresh_machine({});
  outportb(0x3F8 + UART_MCR, UART_MCR_OUT2);
  outportb(0x3F8 + UART_IER, UART_IER_THRE);  // cause pending at once
  outportb(PIC_MASTER_DATA, inportb(PIC_MASTER_DATA) & ~0x10);
  ASSERT_TRUE(wait_for([] { return (inportb(PIC_MASTER_DATA) & 0x10) != 0; }));
  outportb(PIC_MASTER_COMMAND, PIC_READ_ISR);
  EXPECT_EQ(inportb(PIC_MASTER_COMMAND), 0);
  outportb(PIC_MASTER_COMMAND, PIC_READ_IRR);
  EXPECT_EQ(inportb(PIC_MASTER_COMMAND) & 0x10, 0x10) << "still asking, but masked";
  pc_machine_stop();
}

}  // namespace
