// uart_chip.h - model of one 8250-family UART (8250, 16450 or 16550A) as the
// processor and the serial line see it: the registers behind the eight I/O
// ports, the divisor latch, the 16-byte FIFOs of the 16550A with their
// trigger levels and character time-out, the interrupt identification by
// priority, line and modem status, modem control and local loopback.
//
// State: the UartChip record; the functions are pure (no locking, no I/O):
// time comes in as nanoseconds of the machine's clock. pc_machine.cpp owns
// the four records, moves finished characters to and from the far ends, and
// calls these under its lock.
//
// Invariants: rx.count and tx.count never exceed the depth in use (16 with
// FIFOs on, 1 without: the receive buffer and holding registers); the shift
// register holds a character exactly while tsr_busy; a character takes
// uart_char_time nanoseconds on the line (start, data, parity and stop bits
// at 115200 / divisor baud), or none when the port is not paced.
//
// Simpler than the chips: no parity, framing or break errors arrive (only
// overrun is detected), a set break is not sent, and OUT2 gates the
// interrupt line in loopback mode too.
#pragma once

#include <cstdint>

#include "platform/pc_byte_queue.h"

enum UartModel : uint8_t { UART_MODEL_8250, UART_MODEL_16450, UART_MODEL_16550A };

constexpr int UART_FIFO_SIZE = 16;
constexpr int64_t UART_NEVER = INT64_MAX;  // no event pending

// A byte queue of FIFO depth; also the one-byte RBR and THR.
using UartFifo = ByteQueue<UART_FIFO_SIZE>;

struct UartChip {
  UartModel model;
  bool paced;              // false: characters move without taking time
  uint8_t ier;             // interrupt enable (low 4 bits)
  uint8_t lcr;             // line control
  uint8_t mcr;             // modem control (low 5 bits)
  uint8_t scr;             // scratch (not on the 8250)
  uint16_t divisor;        // divisor latch; 0 counts as 65536
  uint8_t fifo_enabled;    // 16550A FIFOs on (FCR bit 0)
  uint8_t trigger;         // receive FIFO trigger level: 1, 4, 8 or 14
  uint8_t line_errors;     // LSR error bits latched until LSR is read
  uint8_t external_lines;  // CTS, DSR, RI, DCD from the far end (MSR bit places)
  uint8_t msr_lines;       // the lines as the MSR shows them (loopback: from MCR)
  uint8_t msr_deltas;      // MSR bits 0-3, cleared when MSR is read
  UartFifo rx;             // received characters (the RBR when FIFOs are off)
  UartFifo tx;             // characters to send (the THR when FIFOs are off)
  uint8_t last_rbr;        // what an empty receive buffer reads as
  bool tsr_busy;           // the transmit shift register holds a character
  uint8_t tsr;             // that character
  int64_t tsr_done;        // when its stop bit ends
  bool thre_pending;       // THR-empty interrupt cause latched
  bool timeout_pending;    // character time-out cause latched
  int64_t rx_activity;     // last character received or read from the FIFO
};

void uart_reset(UartChip& uart, UartModel model, bool paced);

// Processor access to register reg (0-7 from the I/O base) at time now.
uint8_t uart_read(UartChip& uart, uint16_t reg, int64_t now);
void uart_write(UartChip& uart, uint16_t reg, uint8_t value, int64_t now);

// Nanoseconds one character takes with the current divisor and framing.
int64_t uart_char_time(const UartChip& uart);

// A character has finished arriving on the receive line (or looped back).
void uart_receive(UartChip& uart, uint8_t byte, int64_t now);

// True when the shift register's character has been sent by now.
bool uart_tx_due(const UartChip& uart, int64_t now);

// Takes the sent character out of the shift register, moves the next one
// in from the holding register or FIFO, and returns the sent one. Only when
// uart_tx_due.
uint8_t uart_tx_finish(UartChip& uart, int64_t now);

// The far end's modem lines changed (MSR bit places: CTS, DSR, RI, DCD).
void uart_set_lines(UartChip& uart, uint8_t lines);

// Lets time pass: latches the character time-out when it is due.
void uart_tick(UartChip& uart, int64_t now);

// When the chip next changes by itself (a character sent, a time-out), or
// UART_NEVER. line_free false: the line is held (the far end cannot take a
// character), so the shift register's end does not count.
int64_t uart_next_event(const UartChip& uart, bool line_free);

// The interrupt identification register as a read would give it (without the
// read's side effect).
uint8_t uart_iir(const UartChip& uart);

// The chip's interrupt output as the PC wires it: a cause pending and OUT2 on.
bool uart_irq(const UartChip& uart);

// Model names for ZODI_UART: "8250", "16450", "16550A"; false if unknown.
bool uart_model_from_name(const char* name, UartModel* model);
