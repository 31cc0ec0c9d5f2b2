// pc_hardware.h - the PC's hardware as the serial driver sees it: port input
// and output, the processor's interrupt flag and the real-mode interrupt
// vector table, backed by an emulated PC/AT (two 8259A controllers and four
// 8250-family UARTs at COM1-COM4, see pc_machine.cpp).
//
// State: one emulated machine per process, started on the first call to any
// of the six functions below and stopped at exit (or by pc_machine_stop).
// Programs that never call them start nothing.
//
// Interrupts are delivered on the machine's own thread, one at a time, never
// while the interrupt flag is clear: disable() returns only when no handler
// is running, as on a single processor, where the main program cannot run
// while a handler does.
//
// Environment, read when the machine starts:
//   ZODI_UART=8250|16450|16550A      UART model of every port (16550A)
//   ZODI_COM1..ZODI_COM4             far end of the port (unset: nothing):
//     /dev/...        a real serial device; speed and framing follow the
//                     divisor and line control, DTR/RTS follow the modem
//                     control register, CTS/DSR/RI/DCD come back
//     pty             a pseudo-terminal; its slave's name is printed to
//                     standard error, and ZODI_COMn_PTY_LINK, when set, is
//                     made a symbolic link to it (removed at exit)
//     unix:PATH       connect to a Unix stream socket (a simulator)
//     tcp:127.0.0.1:PORT  connect to a loopback TCP port (loopback only)
//     file:PATH       bytes sent are appended to the file; nothing arrives
//   ZODI_COMn_PACE=0                 bytes move without baud-rate pacing
//
// What a real PC cannot tell a program, which far end is attached and why
// it failed, com_link.h answers.
//
// May call: POSIX (this is the platform layer).
#pragma once

#include <cstdint>

using InterruptVector = void (*)();  // a vector: the handler's address, or null

constexpr int PC_VECTOR_COUNT = 256;

uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);

// The processor's interrupt flag: disable clears it (waiting for a running
// handler to return), enable sets it.
void disable();
void enable();

// Reads and writes the interrupt vector table. An empty vector (null) acts as
// the BIOS's handler for unexpected interrupts: it masks the line and ends
// the interrupt.
InterruptVector getvect(int vector);
void setvect(int vector, InterruptVector handler);

// Stops the machine: ends its thread, closes the far ends, removes pty links
// and forgets all register state. The next call above starts a fresh machine
// that reads the environment again. Runs at exit; tests call it between
// cases.
void pc_machine_stop();
