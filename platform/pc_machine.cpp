// pc_machine.cpp - the emulated PC/AT behind pc_hardware.h: I/O port
// decoding, the processor's interrupt flag, the interrupt vector table, two
// 8259A controllers (pc_pic) and four UARTs (uart_chip) with their far ends
// (com_far_end), and the machine's thread, which moves characters at the
// programmed baud rate and delivers interrupts.
//
// State: one PcMachine record, guarded by machine_lock. The thread starts on
// the first call of any of the six hardware functions and stops at exit (or
// in pc_machine_stop).
//
// Invariants: a handler runs only on the machine's thread, only when the
// interrupt flag was set, one at a time, with the flag clear until it
// returns; disable() waits for a running handler, so once it returns no
// handler runs until enable(). The machine never spins: with nothing due it
// sleeps in ppoll on its wake-up descriptor and the far ends.
//
// Wiring: COM1 0x3F8 and COM3 0x3E8 on IRQ 4, COM2 0x2F8 and COM4 0x2E8 on
// IRQ 3 (ZODI_COMn_IRQ moves a port's line, like the jumper on a card);
// lines sharing an input are ORed. The slave controller's output is master
// input 2.
//
// May call: pc_pic, uart_chip, com_far_end, console_in (console_wake), POSIX.
// Answers com_link.h from the far ends.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/com_far_end.h"
#include "platform/com_link.h"
#include "platform/console_in.h"
#include "platform/pc_hardware.h"
#include "platform/pc_pic.h"
#include "platform/pc_registers.h"
#include "platform/uart_chip.h"

namespace {

constexpr int PC_COM_COUNT = 4;
constexpr uint16_t com_bases[PC_COM_COUNT] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr uint8_t com_irqs[PC_COM_COUNT] = {4, 3, 4, 3};
constexpr uint8_t PIC_MASTER_BIOS_MASK = 0xB8;  // timer, keyboard, cascade, floppy open
constexpr uint8_t PIC_SLAVE_BIOS_MASK = 0xFF;
constexpr int64_t MODEM_POLL_NS = 20000000;  // a device's modem lines, while watched
constexpr uint8_t PORT_FLOATING = 0xFF;      // what an unconnected port reads as
constexpr int64_t DRAIN_LIMIT_NS = 1000000000;  // at stop, for the last bytes to leave
constexpr int64_t PTY_SETTLE_NS = 10000000;  // for bytes written to a pty to reach its peer

struct PcPort {
  UartChip uart;
  ComFarEnd far;
  uint8_t irq;      // interrupt line the UART drives
  int64_t rx_due;   // when the next byte from the far end has arrived, or UART_NEVER
  int64_t modem_poll;  // when a device's modem lines are next read, or UART_NEVER
  int64_t last_out;    // when bytes were last written to the far end
};

struct PcMachine {
  bool running;
  bool stopping;
  int64_t drain_deadline;  // stopping: give up on unsent bytes after this
  bool sleeping;          // the thread is in ppoll: a change must wake it
  bool handler_running;
  bool interrupt_flag;
  int wake_fd;
  PicState master;
  PicState slave;
  PcPort ports[PC_COM_COUNT];
  InterruptVector vectors[PC_VECTOR_COUNT];
};

std::mutex machine_lock;
std::condition_variable handler_done;
std::thread machine_thread;
std::atomic<pid_t> machine_pid{0};
std::atomic<bool> machine_started{false};
PcMachine machine;
bool exit_hook_set = false;

using Lock = std::unique_lock<std::mutex>;

const auto clock_epoch = std::chrono::steady_clock::now();

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now() - clock_epoch)
      .count();
}

bool on_machine_thread() {
  return machine_thread.joinable() && std::this_thread::get_id() == machine_thread.get_id();
}

void wake_machine() {
  if (!machine.sleeping) return;
  uint64_t one = 1;
  ssize_t n = write(machine.wake_fd, &one, sizeof one);
  (void)n;  // a full counter already means "wake"
}

// The port whose registers cover an I/O address, or -1; reg gets the offset.
int com_at(uint16_t address, uint16_t* reg) {
  for (int i = 0; i < PC_COM_COUNT; i++) {
    if (address >= com_bases[i] && address < com_bases[i] + UART_REGISTER_COUNT) {
      *reg = address - com_bases[i];
      return i;
    }
  }
  return -1;
}

// Drives the controllers' inputs from the UARTs' interrupt outputs.
void update_irq_lines() {
  bool level[PIC_LINE_COUNT] = {};
  for (const PcPort& p : machine.ports) {
    if (uart_irq(p.uart)) level[p.irq] = true;
  }
  for (int line = 8; line < PIC_LINE_COUNT; line++) {
    pic_set_input(machine.slave, line - 8, level[line]);
  }
  level[PIC_CASCADE_LINE] = pic_pending(machine.slave) >= 0;
  for (int line = 0; line < 8; line++) pic_set_input(machine.master, line, level[line]);
}

// The far end follows what the processor has programmed.
void sync_far_end(PcPort& p) {
  if (!(p.uart.lcr & UART_LCR_DLAB)) com_apply_line(p.far, p.uart.divisor, p.uart.lcr);
  com_apply_modem(p.far, p.uart.mcr);
}

int env_irq(int number, uint8_t fallback) {
  char name[32];
  std::snprintf(name, sizeof name, "ZODI_COM%d_IRQ", number);
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == 0) return fallback;
  char* end = nullptr;
  long irq = std::strtol(value, &end, 10);
  if (*end != 0 || irq < 1 || irq >= PIC_LINE_COUNT || irq == PIC_CASCADE_LINE) {
    std::fprintf(stderr, "%s: %s=%s is not an interrupt line (1, 3-15); using %d\n",
                 program_invocation_short_name, name, value, fallback);
    return fallback;
  }
  return static_cast<int>(irq);
}

UartModel env_uart_model() {
  UartModel model = UART_MODEL_16550A;
  const char* name = std::getenv("ZODI_UART");
  if (name != nullptr && name[0] != 0 && !uart_model_from_name(name, &model)) {
    std::fprintf(stderr, "%s: ZODI_UART=%s is not 8250, 16450 or 16550A; using 16550A\n",
                 program_invocation_short_name, name);
  }
  return model;
}

void machine_loop();

void stop_at_exit() { pc_machine_stop(); }

// Powers the machine up; called with the lock held.
void start_machine() {
  machine = PcMachine{};
  machine.interrupt_flag = true;
  pic_reset(machine.master, PIC_MASTER_VECTOR_BASE, PIC_MASTER_BIOS_MASK);
  pic_reset(machine.slave, PIC_SLAVE_VECTOR_BASE, PIC_SLAVE_BIOS_MASK);
  UartModel model = env_uart_model();
  for (int i = 0; i < PC_COM_COUNT; i++) {
    PcPort& p = machine.ports[i];
    com_open(p.far, i + 1);
    uart_reset(p.uart, model, p.far.paced);
    uart_set_lines(p.uart, com_modem_lines(p.far));
    p.uart.msr_deltas = 0;
    p.irq = static_cast<uint8_t>(env_irq(i + 1, com_irqs[i]));
    p.rx_due = UART_NEVER;
    p.modem_poll = UART_NEVER;
  }
  machine.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  machine.running = true;
  machine_pid = getpid();
  // The machine's thread takes no signal: the program's own arrive on its
  // main thread, and a far end that is a pipe whose reader went fails its
  // write (EPIPE, kept as the far end's failure) instead of killing the
  // program with SIGPIPE.
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  machine_thread = std::thread(machine_loop);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  machine_started = true;
  if (!exit_hook_set) {
    exit_hook_set = true;
    std::atexit(stop_at_exit);
  }
}

Lock enter_machine() {
  Lock lock(machine_lock);
  if (!machine.running) start_machine();
  return lock;
}

// The BIOS's answer to an interrupt with no handler: mask the line, end it.
void unexpected_interrupt(int master_line, int slave_line) {
  if (slave_line >= 0) {
    machine.slave.imr |= static_cast<uint8_t>(1u << slave_line);
    pic_write(machine.slave, false, PIC_EOI);
  } else {
    machine.master.imr |= static_cast<uint8_t>(1u << master_line);
  }
  pic_write(machine.master, false, PIC_EOI);
}

// True when a UART on the line interrupts for received data.
bool line_has_received_data(int line) {
  for (const PcPort& p : machine.ports) {
    uint8_t cause = uart_iir(p.uart) & UART_IIR_CAUSE;
    if (p.irq == line && (cause == UART_IIR_RDA || cause == UART_IIR_TIMEOUT)) return true;
  }
  return false;
}

// Delivers one interrupt if the flag is set and a controller asks; runs the
// handler without the lock. True when one was delivered.
bool deliver_interrupt(Lock& lock) {
  if (!machine.interrupt_flag || machine.handler_running) return false;
  int master_line = pic_pending(machine.master);
  if (master_line < 0) return false;
  int slave_line = -1;
  if (master_line == PIC_CASCADE_LINE) {
    slave_line = pic_pending(machine.slave);
    if (slave_line < 0) return false;
  }
  uint8_t vector = pic_acknowledge(machine.master, master_line);
  if (slave_line >= 0) vector = pic_acknowledge(machine.slave, slave_line);
  InterruptVector handler = machine.vectors[vector];
  if (handler == nullptr) {
    unexpected_interrupt(master_line, slave_line);
    update_irq_lines();
    return true;
  }
  bool received = line_has_received_data(slave_line >= 0 ? slave_line + 8 : master_line);
  machine.interrupt_flag = false;
  machine.handler_running = true;
  lock.unlock();
  handler();
  // A keyboard poll waiting on the terminal also answers for the serial
  // line: let it look at once instead of at the end of its wait.
  if (received) console_wake();
  lock.lock();
  machine.interrupt_flag = true;  // the return from interrupt restores the flags
  machine.handler_running = false;
  handler_done.notify_all();
  update_irq_lines();
  return true;
}

// Moves at most one character each way on each port; true if anything moved.
bool step_ports(int64_t now) {
  bool moved = false;
  for (PcPort& p : machine.ports) {
    UartChip& u = p.uart;
    bool loop = (u.mcr & UART_MCR_LOOP) != 0;
    if (uart_tx_due(u, now) && (loop || p.far.fd < 0 || queue_room(p.far.out) > 0)) {
      uint8_t byte = uart_tx_finish(u, now);
      if (loop) {
        uart_receive(u, byte, now);
      } else if (p.far.fd >= 0) {
        queue_put(p.far.out, byte);
      } else {
        com_sent_to_nothing(p.far);
      }
      moved = true;
    }
    if (!loop && p.far.in.count > 0) {
      int64_t char_time = uart_char_time(u);
      if (p.rx_due == UART_NEVER) p.rx_due = now + char_time;
      if (p.rx_due <= now) {
        uart_receive(u, queue_get(p.far.in), now);
        int64_t start = p.rx_due < now - char_time ? now - char_time : p.rx_due;
        p.rx_due = p.far.in.count > 0 ? start + char_time : UART_NEVER;
        moved = true;
      }
    } else if (p.far.in.count == 0) {
      p.rx_due = UART_NEVER;
    }
    if (p.far.kind == COM_DEVICE && (u.ier & UART_IER_MS)) {
      if (p.modem_poll == UART_NEVER || p.modem_poll <= now) {
        uart_set_lines(u, com_modem_lines(p.far));
        p.modem_poll = now + MODEM_POLL_NS;
      }
    } else {
      p.modem_poll = UART_NEVER;
    }
    uart_tick(u, now);
  }
  return moved;
}

int64_t next_event() {
  int64_t next = UART_NEVER;
  for (const PcPort& p : machine.ports) {
    bool loop = (p.uart.mcr & UART_MCR_LOOP) != 0;
    bool line_free = loop || p.far.fd < 0 || queue_room(p.far.out) > 0;
    int64_t t = uart_next_event(p.uart, line_free);
    if (t < next) next = t;
    if (!loop && p.far.in.count > 0 && p.rx_due < next) next = p.rx_due;
    if (p.modem_poll < next) next = p.modem_poll;
  }
  return next;
}

// Waits for the far ends, a wake-up or the next event (not at all when
// `now_busy`), then moves bytes between descriptors and queues.
void wait_and_transfer(Lock& lock, bool now_busy) {
  pollfd fds[1 + PC_COM_COUNT];
  int port_of[1 + PC_COM_COUNT];
  int n = 0;
  fds[n] = {machine.wake_fd, POLLIN, 0};
  port_of[n++] = -1;
  for (int i = 0; i < PC_COM_COUNT; i++) {
    ComFarEnd& far = machine.ports[i].far;
    short events = 0;
    if (com_receives(far) && queue_room(far.in) > 0) events |= POLLIN;
    if (far.fd >= 0 && far.out.count > 0) events |= POLLOUT;
    if (events == 0) continue;
    fds[n] = {far.fd, events, 0};
    port_of[n++] = i;
  }
  int64_t wait = 0;
  if (!now_busy) {
    int64_t next = next_event();
    // Stopping: look again soon for a pty peer to have read the last bytes.
    if (machine.stopping) next = std::min(next, std::min(machine.drain_deadline, now_ns() + 1000000));
    wait = next == UART_NEVER ? -1 : next - now_ns();
    if (next != UART_NEVER && wait < 0) wait = 0;
  }
  timespec ts{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
  machine.sleeping = wait != 0;
  lock.unlock();
  int ready = ppoll(fds, n, wait < 0 ? nullptr : &ts, nullptr);
  lock.lock();
  machine.sleeping = false;
  if (ready <= 0) return;
  if (fds[0].revents & POLLIN) {
    uint64_t count;
    ssize_t got = read(machine.wake_fd, &count, sizeof count);
    (void)got;
  }
  for (int k = 1; k < n; k++) {
    ComFarEnd& far = machine.ports[port_of[k]].far;
    if (far.fd != fds[k].fd) continue;
    if (fds[k].revents & POLLIN) com_read(far);
    if (fds[k].revents & POLLOUT) {
      com_write(far);
      machine.ports[port_of[k]].last_out = now_ns();
    }
    if ((fds[k].revents & (POLLHUP | POLLERR)) && !(fds[k].revents & POLLIN) &&
        far.kind != COM_PTY) {
      com_fail(far, EPIPE);
    }
    uart_set_lines(machine.ports[port_of[k]].uart, com_modem_lines(far));
  }
}

// At stop the UARTs finish what they hold and the far ends take what was
// sent, as real hardware goes on sending after the program ends.
// A pty's master going away discards what its peer has not read, and bytes
// take a moment to reach the peer's side: wait for them to be read there.
bool drained() {
  for (const PcPort& p : machine.ports) {
    if (p.far.fd < 0 || (p.uart.mcr & UART_MCR_LOOP)) continue;
    if (p.uart.tsr_busy || p.uart.tx.count > 0 || com_unsent(p.far)) return false;
    if (p.far.kind == COM_PTY && now_ns() - p.last_out < PTY_SETTLE_NS) return false;
  }
  return true;
}

void machine_loop() {
  Lock lock(machine_lock);
  for (;;) {
    if (machine.stopping && (drained() || now_ns() > machine.drain_deadline)) break;
    bool moved = step_ports(now_ns());
    update_irq_lines();
    if (!machine.stopping && deliver_interrupt(lock)) continue;
    wait_and_transfer(lock, moved);
  }
}

}  // namespace

uint8_t inportb(uint16_t port) {
  Lock lock = enter_machine();
  uint8_t value = PORT_FLOATING;
  uint16_t reg = 0;
  int com = com_at(port, &reg);
  if (com >= 0) {
    PcPort& p = machine.ports[com];
    if (reg == UART_MSR && p.far.kind == COM_DEVICE) uart_set_lines(p.uart, com_modem_lines(p.far));
    value = uart_read(p.uart, reg, now_ns());
  } else if (port == PIC_MASTER_COMMAND || port == PIC_MASTER_DATA) {
    value = pic_read(machine.master, port == PIC_MASTER_DATA);
  } else if (port == PIC_SLAVE_COMMAND || port == PIC_SLAVE_DATA) {
    value = pic_read(machine.slave, port == PIC_SLAVE_DATA);
  }
  update_irq_lines();
  wake_machine();
  return value;
}

void outportb(uint16_t port, uint8_t value) {
  Lock lock = enter_machine();
  uint16_t reg = 0;
  int com = com_at(port, &reg);
  if (com >= 0) {
    PcPort& p = machine.ports[com];
    uart_write(p.uart, reg, value, now_ns());
    if (reg == UART_LCR || reg == UART_MCR) sync_far_end(p);
  } else if (port == PIC_MASTER_COMMAND || port == PIC_MASTER_DATA) {
    pic_write(machine.master, port == PIC_MASTER_DATA, value);
  } else if (port == PIC_SLAVE_COMMAND || port == PIC_SLAVE_DATA) {
    pic_write(machine.slave, port == PIC_SLAVE_DATA, value);
  }
  update_irq_lines();
  wake_machine();
}

void disable() {
  Lock lock = enter_machine();
  if (!on_machine_thread()) {
    handler_done.wait(lock, [] { return !machine.handler_running; });
  }
  machine.interrupt_flag = false;
}

void enable() {
  Lock lock = enter_machine();
  machine.interrupt_flag = true;
  wake_machine();
}

InterruptVector getvect(int vector) {
  Lock lock = enter_machine();
  if (vector < 0 || vector >= PC_VECTOR_COUNT) return nullptr;
  return machine.vectors[vector];
}

void setvect(int vector, InterruptVector handler) {
  Lock lock = enter_machine();
  if (vector < 0 || vector >= PC_VECTOR_COUNT) return;
  machine.vectors[vector] = handler;
  wake_machine();
}

ComLinkState com_link_state(int number) {
  if (number < 1 || number > PC_COM_COUNT) return ComLinkState{};
  Lock lock = enter_machine();
  const ComFarEnd& far = machine.ports[number - 1].far;
  return ComLinkState{far.kind, far.paced, com_unsent(far), far.failure};
}

void pc_machine_stop() {
  // Not in a child of fork (it has no machine thread).
  if (!machine_started || machine_pid != getpid()) return;
  {
    Lock lock(machine_lock);
    if (!machine.running || on_machine_thread()) return;
    machine.stopping = true;
    machine.drain_deadline = now_ns() + DRAIN_LIMIT_NS;
    machine.sleeping = true;
    wake_machine();
  }
  machine_thread.join();
  Lock lock(machine_lock);
  for (PcPort& p : machine.ports) com_close(p.far);
  close(machine.wake_fd);
  machine = PcMachine{};
  machine_started = false;
}
