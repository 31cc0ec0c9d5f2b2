// pc_registers.h - register layout of the PC/AT serial hardware: the
// 8250-family UART (offsets from its I/O base and the bits used) and the
// pair of 8259A interrupt controllers. Constants only; shared by the serial
// driver, which programs these registers, and the emulated machine behind
// platform/pc_hardware.h, which implements them.
// State: none. Calls: nothing.
#pragma once

#include <cstdint>

// UART register offsets from the I/O base.
constexpr uint16_t UART_RBR = 0;  // read: receive buffer (DLAB 0)
constexpr uint16_t UART_THR = 0;  // write: transmit holding register (DLAB 0)
constexpr uint16_t UART_DLL = 0;  // divisor latch low byte (DLAB 1)
constexpr uint16_t UART_IER = 1;  // interrupt enable (DLAB 0)
constexpr uint16_t UART_DLM = 1;  // divisor latch high byte (DLAB 1)
constexpr uint16_t UART_IIR = 2;  // read: interrupt identification
constexpr uint16_t UART_FCR = 2;  // write: FIFO control (16550A)
constexpr uint16_t UART_LCR = 3;  // line control
constexpr uint16_t UART_MCR = 4;  // modem control
constexpr uint16_t UART_LSR = 5;  // line status
constexpr uint16_t UART_MSR = 6;  // modem status
constexpr uint16_t UART_SCR = 7;  // scratch (16450 and 16550A)
constexpr uint16_t UART_REGISTER_COUNT = 8;

// Interrupt enable register bits.
constexpr uint8_t UART_IER_RDA = 0x01;   // received data available (and FIFO time-out)
constexpr uint8_t UART_IER_THRE = 0x02;  // transmit holding register empty
constexpr uint8_t UART_IER_RLS = 0x04;   // receiver line status
constexpr uint8_t UART_IER_MS = 0x08;    // modem status

// Interrupt identification register: low 4 bits name the cause.
constexpr uint8_t UART_IIR_NONE = 0x01;     // no interrupt pending
constexpr uint8_t UART_IIR_MS = 0x00;       // modem status change
constexpr uint8_t UART_IIR_THRE = 0x02;     // transmit holding register empty
constexpr uint8_t UART_IIR_RDA = 0x04;      // received data available
constexpr uint8_t UART_IIR_RLS = 0x06;      // receiver line status
constexpr uint8_t UART_IIR_TIMEOUT = 0x0C;  // FIFO character time-out
constexpr uint8_t UART_IIR_CAUSE = 0x0F;    // mask of the cause
constexpr uint8_t UART_IIR_FIFOS = 0xC0;    // both set: FIFOs enabled and working

// FIFO control register bits.
constexpr uint8_t UART_FCR_ENABLE = 0x01;
constexpr uint8_t UART_FCR_CLEAR_RX = 0x02;
constexpr uint8_t UART_FCR_CLEAR_TX = 0x04;
constexpr uint8_t UART_FCR_TRIGGER = 0xC0;  // receive trigger: 1, 4, 8, 14 bytes
constexpr uint8_t UART_FCR_TRIGGER_14 = 0xC0;

// Line control register bits.
constexpr uint8_t UART_LCR_WORD = 0x03;    // word length 5 + value
constexpr uint8_t UART_LCR_STOP2 = 0x04;   // two stop bits (1.5 for 5-bit words)
constexpr uint8_t UART_LCR_PARITY = 0x08;  // parity enable
constexpr uint8_t UART_LCR_EVEN = 0x10;    // even parity
constexpr uint8_t UART_LCR_STICK = 0x20;   // stick parity
constexpr uint8_t UART_LCR_BREAK = 0x40;   // set break
constexpr uint8_t UART_LCR_DLAB = 0x80;    // divisor latch access

// Modem control register bits.
constexpr uint8_t UART_MCR_DTR = 0x01;
constexpr uint8_t UART_MCR_RTS = 0x02;
constexpr uint8_t UART_MCR_OUT1 = 0x04;
constexpr uint8_t UART_MCR_OUT2 = 0x08;  // gates the UART's interrupt line on the PC
constexpr uint8_t UART_MCR_LOOP = 0x10;  // local loopback

// Line status register bits.
constexpr uint8_t UART_LSR_DR = 0x01;    // data ready
constexpr uint8_t UART_LSR_OE = 0x02;    // overrun error
constexpr uint8_t UART_LSR_PE = 0x04;    // parity error
constexpr uint8_t UART_LSR_FE = 0x08;    // framing error
constexpr uint8_t UART_LSR_BI = 0x10;    // break interrupt
constexpr uint8_t UART_LSR_THRE = 0x20;  // transmit holding register (or FIFO) empty
constexpr uint8_t UART_LSR_TEMT = 0x40;  // transmitter empty (holding and shift register)
constexpr uint8_t UART_LSR_FIFO_ERROR = 0x80;  // error in the receive FIFO (16550A)
constexpr uint8_t UART_LSR_ERRORS = 0x1E;

// Modem status register bits.
constexpr uint8_t UART_MSR_DCTS = 0x01;
constexpr uint8_t UART_MSR_DDSR = 0x02;
constexpr uint8_t UART_MSR_TERI = 0x04;
constexpr uint8_t UART_MSR_DDCD = 0x08;
constexpr uint8_t UART_MSR_DELTAS = 0x0F;
constexpr uint8_t UART_MSR_CTS = 0x10;
constexpr uint8_t UART_MSR_DSR = 0x20;
constexpr uint8_t UART_MSR_RI = 0x40;
constexpr uint8_t UART_MSR_DCD = 0x80;

// The UART clock, 1.8432 MHz, divided by 16: divisor d gives this / d baud.
constexpr uint32_t UART_BAUD_BASE = 115200;

// 8259A interrupt controllers of the PC/AT.
constexpr uint16_t PIC_MASTER_COMMAND = 0x20;  // ICW1, OCW2, OCW3; read IRR or ISR
constexpr uint16_t PIC_MASTER_DATA = 0x21;     // mask register (OCW1), ICW2-4
constexpr uint16_t PIC_SLAVE_COMMAND = 0xA0;
constexpr uint16_t PIC_SLAVE_DATA = 0xA1;
constexpr uint8_t PIC_CASCADE_LINE = 2;        // the slave sits on master line 2
constexpr uint8_t PIC_EOI = 0x20;              // OCW2: non-specific end of interrupt
constexpr uint8_t PIC_SPECIFIC_EOI = 0x60;     // OCW2: specific EOI, low 3 bits the line
constexpr uint8_t PIC_READ_IRR = 0x0A;         // OCW3: next command read gives IRR
constexpr uint8_t PIC_READ_ISR = 0x0B;         // OCW3: next command read gives ISR
constexpr uint8_t PIC_ICW1 = 0x10;             // bit 4 of a command write: ICW1
constexpr uint8_t PIC_OCW3 = 0x08;             // bit 3 (bit 4 clear): OCW3

// Interrupt vectors of the lines: 0-7 at 0x08-0x0F, 8-15 at 0x70-0x77.
constexpr uint8_t PIC_MASTER_VECTOR_BASE = 0x08;
constexpr uint8_t PIC_SLAVE_VECTOR_BASE = 0x70;
constexpr int PIC_LINE_COUNT = 16;
