// serial_driver.h - the interrupt-driven driver for the PC's RS-232C ports,
// shared by zodi (the braille device) and zodiemb (the embosser).
//
// The driver programs an 8250-family UART and the PC/AT pair of 8259A
// interrupt controllers directly, keeps one transmit ring and one receive
// ring per port and serves the UART interrupt itself.
//
// State it owns: the table of four SerialPort records (serial_ports). The
// ring storage belongs to the caller and must outlive the open port.
//
// Invariants of every ring: 0 <= count <= size; 0 <= indexes < size; an index
// that reaches size after an increment becomes 0. The main program alone
// writes the transmit write_index and the receive read_index; the interrupt
// handler alone writes the transmit read_index and the receive write_index;
// both change the count fields and the transmit active flag, each change one
// indivisible atomic step, so the one-writer reasoning holds even though the
// interrupt handler runs on another host thread.
//
// Calling order: serial_open once, any of the others, serial_close before
// the program ends. Operations other than serial_open do not check that the
// port is open.
//
// May call: platform/pc_hardware.h only (inportb, outportb, disable, enable,
// getvect, setvect).
#pragma once

#include <atomic>
#include <cstdint>

#include "common/result_codes.h"

constexpr int SERIAL_PORT_COUNT = 4;   // ports 0 to 3
constexpr int SERIAL_BAUD_COUNT = 12;  // entries of baud_divisors

// Result codes of serial_open, serial_close and serial_putc: SERIAL_* in the
// one list (common/result_codes.h), the driver's own numbers 1 to 9; 2 is not
// used.

// The name of a result code ("SERIAL_TX_FULL"), for messages and test output;
// "SERIAL_UNKNOWN" for a value that is not a code.
const char* serial_result_name(int code);

// Divisors of the 1.8432 MHz UART clock: divisor d gives 115200/d baud.
// Index 0 is 75 baud, 7 is 9600, 11 is 115200.
extern const uint16_t baud_divisors[SERIAL_BAUD_COUNT];

// What a caller hands to serial_open. zodi and zodiemb each keep one static
// record filled with their fixed values and never change it.
struct SerialParams {
  uint16_t baud_index;   // 0-11 into baud_divisors
  uint8_t line_control;  // line control register value (8250 layout); bit 7 must be 0
  uint8_t mode;          // must be 1 to 5; checked and not kept
  uint8_t* tx_buffer;    // storage of the transmit ring (caller's)
  uint8_t* rx_buffer;    // storage of the receive ring (caller's)
  uint16_t tx_size;      // transmit ring size in bytes, 1-65535
  uint16_t rx_size;      // receive ring size in bytes, 1-65535
  uint16_t io_base;      // UART I/O base port (0x3F8 for COM1)
  uint8_t irq;           // interrupt line 1-15
  uint8_t use_fifo;      // nonzero: use the 16550A FIFOs if present
};

// One direction of a port.
struct SerialRing {
  uint8_t* buffer;                   // the caller's storage
  uint16_t size;                     // bytes of storage
  std::atomic<uint16_t> write_index;  // next slot to fill
  std::atomic<uint16_t> read_index;   // next slot to empty
  std::atomic<uint16_t> count;        // bytes held
  std::atomic<uint16_t> active;       // transmit ring: THR-empty interrupt enabled
};

using SerialVector = void (*)();  // an interrupt vector: the handler's address

// The per-port record.
struct SerialPort {
  SerialRing tx;              // transmit ring
  SerialRing rx;              // receive ring
  uint16_t io_base;           // UART I/O base port
  uint16_t irq;               // interrupt line
  SerialVector saved_vector;  // the vector in place before serial_open
  uint16_t use_fifo;          // FIFOs requested and found working
};

extern SerialPort serial_ports[SERIAL_PORT_COUNT];

// Checks the parameters (first failing check's code, nothing touched), then
// takes over the port: programs the UART, installs the port's entry point in
// the interrupt vector table, unmasks the line and enables the receive
// interrupt. SERIAL_OK on success.
[[nodiscard]] int16_t serial_open(int16_t port, const SerialParams* params);

// Releases the port: interrupts off, the saved vector back, the line masked,
// DTR, RTS and OUT2 dropped. Bytes still queued are not sent: a caller that
// needs them out waits for serial_tx_count to reach 0 first. SERIAL_OK or
// SERIAL_BAD_PORT.
int16_t serial_close(int16_t port);

// The oldest received byte; 0 when the port number is bad or nothing is
// waiting (ask serial_rx_count first: a received 0x00 is a real byte).
uint8_t serial_getc(int16_t port);

// Queues one byte and starts the transmitter if it is idle. SERIAL_OK,
// SERIAL_BAD_PORT, or SERIAL_TX_FULL (the byte was not queued).
int16_t serial_putc(int16_t port, uint8_t byte);

// Bytes waiting in the receive ring; 0 for a bad port number.
uint16_t serial_rx_count(int16_t port);

// Bytes still queued in the transmit ring; 0 for a bad port number.
uint16_t serial_tx_count(int16_t port);

// Line status register (high byte) and modem status register (low byte),
// read at the call; 0 for a bad port number.
uint16_t serial_status(int16_t port);

// The interrupt service routine: handles one cause of the port's UART and
// ends the interrupt at the controller(s). Called by the entry points.
void serial_interrupt(int16_t port);

// The four entry points installed in the vector table, one per port number.
void serial_entry_0();
void serial_entry_1();
void serial_entry_2();
void serial_entry_3();

// Puts the port table back to its initial state (all ports closed, rings
// empty). For tests; the hardware is not touched.
void serial_reset();

// Checks the ring invariants of a port (counts and indexes within size).
// True when they hold or the port number is bad. For tests.
bool serial_check(int16_t port);
