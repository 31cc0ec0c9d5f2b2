// serial_driver.cpp - the serial port driver: parameter checks, UART and
// interrupt controller set-up, the two rings per port and the interrupt
// service routine. See serial_driver.h for the invariants.
#include "serial/serial_driver.h"

#include <cstring>

#include "platform/pc_hardware.h"
#include "platform/pc_registers.h"

SerialPort serial_ports[SERIAL_PORT_COUNT];

const uint16_t baud_divisors[SERIAL_BAUD_COUNT] = {
    0x600, 0x300, 0x180, 0xC0, 0x60, 0x30, 0x18, 0x0C, 6, 3, 2, 1};

namespace {

constexpr uint16_t PIC_EOI_TRIES = 8;  // one non-specific EOI clears one ISR bit

bool bad_port(int16_t port) { return port < 0 || port >= SERIAL_PORT_COUNT; }

// The vector number of an interrupt line: 0x08-0x0F for 0-7, 0x70-0x77 for 8-15.
int line_vector(uint16_t irq) {
  return irq < 8 ? PIC_MASTER_VECTOR_BASE + irq : PIC_SLAVE_VECTOR_BASE + (irq - 8);
}

const InterruptVector entry_points[SERIAL_PORT_COUNT] = {
    serial_entry_0, serial_entry_1, serial_entry_2, serial_entry_3};

// The first failing check of serial_open, in the order of the result codes.
int16_t check_params(int16_t port, const SerialParams* p) {
  if (bad_port(port)) return SERIAL_BAD_PORT;
  if (p->baud_index >= SERIAL_BAUD_COUNT) return SERIAL_BAD_BAUD;
  if (p->mode == 0 || p->mode > 5) return SERIAL_BAD_MODE;
  if (p->tx_buffer == nullptr || p->rx_buffer == nullptr) return SERIAL_NULL_BUFFER;
  if (p->tx_size == 0 || p->rx_size == 0) return SERIAL_ZERO_SIZE;
  if (p->io_base == 0) return SERIAL_BAD_IO_BASE;
  // A line above 15 would name a vector and mask bits of something else.
  if (p->irq == 0 || p->irq >= PIC_LINE_COUNT) return SERIAL_BAD_IRQ;
  return SERIAL_OK;
}

void ring_init(SerialRing& ring, uint8_t* buffer, uint16_t size) {
  ring.buffer = buffer;
  ring.size = size;
  ring.write_index = 0;
  ring.read_index = 0;
  ring.count = 0;
  ring.active = 0;
}

uint16_t next_index(uint16_t index, uint16_t size) {
  return static_cast<uint16_t>(index + 1 >= size ? 0 : index + 1);
}

// Program the FIFO control register; true when the UART reports working
// 16550A FIFOs afterwards.
bool setup_fifo(uint16_t base, bool wanted) {
  if (!wanted) {
    outportb(base + UART_FCR, UART_FCR_TRIGGER_14 | UART_FCR_CLEAR_RX | UART_FCR_CLEAR_TX);
    outportb(base + UART_FCR, UART_FCR_TRIGGER_14);
    return false;
  }
  outportb(base + UART_FCR, UART_FCR_TRIGGER_14 | UART_FCR_CLEAR_RX | UART_FCR_CLEAR_TX |
                                UART_FCR_ENABLE);
  outportb(base + UART_FCR, UART_FCR_TRIGGER_14 | UART_FCR_ENABLE);
  return (inportb(base + UART_IIR) & UART_IIR_FIFOS) == UART_IIR_FIFOS;
}

void set_line(uint16_t base, uint16_t divisor, uint8_t line_control) {
  outportb(base + UART_LCR, line_control | UART_LCR_DLAB);
  outportb(base + UART_DLL, divisor & 0xFF);
  outportb(base + UART_DLM, divisor >> 8);
  outportb(base + UART_LCR, line_control & ~UART_LCR_DLAB);
  // Bit 7 must be 0: a set bit would leave the divisor latch in place of the
  // data and interrupt registers, and the port would neither send nor receive.
  outportb(base + UART_LCR, line_control & ~UART_LCR_DLAB);
}

// Clear (unmask) or set (mask) the line's bit in the controllers' masks. The
// cascade input of the master is unmasked for a slave line and never masked.
void set_line_mask(uint16_t irq, bool masked) {
  if (irq < 8) {
    uint8_t mask = inportb(PIC_MASTER_DATA);
    outportb(PIC_MASTER_DATA, masked ? mask | (1u << irq) : mask & ~(1u << irq));
    return;
  }
  if (!masked) {
    outportb(PIC_MASTER_DATA, inportb(PIC_MASTER_DATA) & ~(1u << PIC_CASCADE_LINE));
  }
  uint8_t mask = inportb(PIC_SLAVE_DATA);
  uint8_t bit = static_cast<uint8_t>(1u << (irq - 8));
  outportb(PIC_SLAVE_DATA, masked ? mask | bit : mask & ~bit);
}

// Transmit holding register empty: send what the ring holds while the UART
// takes it, or switch the transmit interrupt off when the ring is empty.
void serve_transmit(SerialPort& sp) {
  SerialRing& tx = sp.tx;
  uint16_t base = sp.io_base;
  if (tx.count == 0) {
    outportb(base + UART_IER, UART_IER_RDA);
    tx.active = 0;
    // serial_putc may have queued a byte between the test and here, and seen
    // active still 1; restart the transmitter for it rather than strand it.
    if (tx.count != 0) {
      tx.active = 1;
      outportb(base + UART_IER, UART_IER_RDA | UART_IER_THRE);
    }
    return;
  }
  while ((inportb(base + UART_LSR) & UART_LSR_THRE) && tx.count > 0) {
    uint16_t at = tx.read_index;
    outportb(base + UART_THR, tx.buffer[at]);
    tx.count--;
    tx.read_index = next_index(at, tx.size);
  }
}

// Received data, time-out, line status and the rest: drain the receiver into
// the ring; bytes that find the ring full are dropped.
void serve_receive(SerialPort& sp) {
  SerialRing& rx = sp.rx;
  uint16_t base = sp.io_base;
  while (inportb(base + UART_LSR) & UART_LSR_DR) {
    uint8_t byte = inportb(base + UART_RBR);
    if (rx.count < rx.size) {
      uint16_t at = rx.write_index;
      rx.buffer[at] = byte;
      rx.write_index = next_index(at, rx.size);
      rx.count++;
    }
  }
}

void end_of_interrupt(uint16_t irq) {
  if (irq >= 8) {
    for (uint16_t i = 0; i < PIC_EOI_TRIES; i++) {
      outportb(PIC_SLAVE_COMMAND, PIC_EOI);
      outportb(PIC_SLAVE_COMMAND, PIC_READ_ISR);
      if (inportb(PIC_SLAVE_COMMAND) == 0) break;
    }
  }
  outportb(PIC_MASTER_COMMAND, PIC_EOI);
}

}  // namespace

const char* serial_result_name(int code) {
  if (code == SERIAL_OK) return "SERIAL_OK";
  const char* name = result_name(code);
  return std::strncmp(name, "SERIAL_", 7) == 0 ? name : "SERIAL_UNKNOWN";
}

int16_t serial_open(int16_t port, const SerialParams* params) {
  int16_t result = check_params(port, params);
  if (result != SERIAL_OK) return result;

  SerialPort& sp = serial_ports[port];
  ring_init(sp.tx, params->tx_buffer, params->tx_size);
  ring_init(sp.rx, params->rx_buffer, params->rx_size);
  sp.io_base = params->io_base;
  sp.irq = params->irq;
  sp.use_fifo = params->use_fifo != 0;
  uint16_t base = sp.io_base;

  outportb(base + UART_IER, 0);
  sp.use_fifo = setup_fifo(base, sp.use_fifo);
  set_line(base, baud_divisors[params->baud_index], params->line_control);

  disable();
  int vector = line_vector(sp.irq);
  sp.saved_vector = getvect(vector);
  setvect(vector, entry_points[port]);
  set_line_mask(sp.irq, false);
  enable();

  outportb(base + UART_MCR, UART_MCR_DTR | UART_MCR_RTS | UART_MCR_OUT2);
  outportb(base + UART_IER, UART_IER_RDA);
  return SERIAL_OK;
}

int16_t serial_close(int16_t port) {
  if (bad_port(port)) return SERIAL_BAD_PORT;
  SerialPort& sp = serial_ports[port];
  uint16_t base = sp.io_base;
  outportb(base + UART_IER, 0);
  disable();
  // Again with no handler running: one that was under way when the first
  // write went out may have switched the transmit interrupt back on.
  outportb(base + UART_IER, 0);
  setvect(line_vector(sp.irq), sp.saved_vector);
  set_line_mask(sp.irq, true);
  enable();
  outportb(base + UART_MCR, 0);
  return SERIAL_OK;
}

uint8_t serial_getc(int16_t port) {
  if (bad_port(port)) return 0;
  SerialRing& rx = serial_ports[port].rx;
  if (rx.count == 0) return 0;
  uint16_t at = rx.read_index;
  uint8_t byte = rx.buffer[at];
  rx.count--;
  rx.read_index = next_index(at, rx.size);
  return byte;
}

int16_t serial_putc(int16_t port, uint8_t byte) {
  if (bad_port(port)) return SERIAL_BAD_PORT;
  SerialPort& sp = serial_ports[port];
  SerialRing& tx = sp.tx;
  if (tx.count >= tx.size) return SERIAL_TX_FULL;
  uint16_t at = tx.write_index;
  tx.buffer[at] = byte;
  tx.count++;
  tx.write_index = next_index(at, tx.size);
  if (tx.active == 0) {
    // active first: the UART interrupts as soon as the transmit interrupt is
    // on, and a handler that finds the ring empty must be able to clear it.
    tx.active = 1;
    outportb(sp.io_base + UART_IER, UART_IER_RDA | UART_IER_THRE);
  }
  return SERIAL_OK;
}

uint16_t serial_rx_count(int16_t port) {
  return bad_port(port) ? 0 : serial_ports[port].rx.count.load();
}

uint16_t serial_tx_count(int16_t port) {
  return bad_port(port) ? 0 : serial_ports[port].tx.count.load();
}

uint16_t serial_status(int16_t port) {
  if (bad_port(port)) return 0;
  uint16_t base = serial_ports[port].io_base;
  uint16_t line = inportb(base + UART_LSR);
  uint16_t modem = inportb(base + UART_MSR);
  return static_cast<uint16_t>(line << 8 | modem);
}

void serial_interrupt(int16_t port) {
  if (bad_port(port)) return;
  SerialPort& sp = serial_ports[port];
  uint8_t cause = inportb(sp.io_base + UART_IIR) & UART_IIR_CAUSE;
  if (cause == UART_IIR_THRE) {
    serve_transmit(sp);
  } else {
    serve_receive(sp);
  }
  end_of_interrupt(sp.irq);
}

void serial_entry_0() { serial_interrupt(0); }
void serial_entry_1() { serial_interrupt(1); }
void serial_entry_2() { serial_interrupt(2); }
void serial_entry_3() { serial_interrupt(3); }

void serial_reset() {
  for (SerialPort& sp : serial_ports) {
    ring_init(sp.tx, nullptr, 0);
    ring_init(sp.rx, nullptr, 0);
    sp.io_base = 0;
    sp.irq = 0;
    sp.saved_vector = nullptr;
    sp.use_fifo = 0;
  }
}

namespace {
bool ring_ok(const SerialRing& ring) {
  if (ring.size == 0) return ring.count == 0 && ring.write_index == 0 && ring.read_index == 0;
  return ring.count <= ring.size && ring.write_index < ring.size && ring.read_index < ring.size;
}
}  // namespace

bool serial_check(int16_t port) {
  if (bad_port(port)) return true;
  return ring_ok(serial_ports[port].tx) && ring_ok(serial_ports[port].rx);
}
