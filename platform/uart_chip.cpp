// uart_chip.cpp - the UART model; see uart_chip.h.
#include "platform/uart_chip.h"

#include <cstring>

#include "platform/pc_registers.h"

namespace {

constexpr int64_t NS_PER_SECOND = 1000000000;
constexpr int UART_TIMEOUT_CHARS = 4;  // idle character times before a time-out
constexpr uint8_t UART_SCR_ABSENT = 0xFF;  // the 8250 has no scratch register
const uint8_t trigger_levels[4] = {1, 4, 8, 14};

uint8_t fifo_depth(const UartChip& uart) { return uart.fifo_enabled ? UART_FIFO_SIZE : 1; }

// Recomputes the modem lines the MSR shows and latches their changes: in
// loopback DTR, RTS, OUT1 and OUT2 come back as DSR, CTS, RI and DCD.
void update_lines(UartChip& uart) {
  uint8_t lines = uart.external_lines;
  if (uart.mcr & UART_MCR_LOOP) {
    lines = 0;
    if (uart.mcr & UART_MCR_DTR) lines |= UART_MSR_DSR;
    if (uart.mcr & UART_MCR_RTS) lines |= UART_MSR_CTS;
    if (uart.mcr & UART_MCR_OUT1) lines |= UART_MSR_RI;
    if (uart.mcr & UART_MCR_OUT2) lines |= UART_MSR_DCD;
  }
  uint8_t changed = lines ^ uart.msr_lines;
  if (changed & UART_MSR_CTS) uart.msr_deltas |= UART_MSR_DCTS;
  if (changed & UART_MSR_DSR) uart.msr_deltas |= UART_MSR_DDSR;
  if (changed & UART_MSR_DCD) uart.msr_deltas |= UART_MSR_DDCD;
  if ((changed & UART_MSR_RI) && !(lines & UART_MSR_RI)) uart.msr_deltas |= UART_MSR_TERI;
  uart.msr_lines = lines;
}

// Moves the oldest waiting character into the shift register, its stop bit
// due one character time after start.
void load_shift_register(UartChip& uart, int64_t start) {
  uart.tsr = queue_get(uart.tx);
  uart.tsr_busy = true;
  uart.tsr_done = start + uart_char_time(uart);
  if (uart.tx.count == 0) uart.thre_pending = true;
}

uint8_t read_rbr(UartChip& uart, int64_t now) {
  if (uart.rx.count > 0) uart.last_rbr = queue_get(uart.rx);
  uart.rx_activity = now;
  uart.timeout_pending = false;
  return uart.last_rbr;
}

void write_thr(UartChip& uart, uint8_t value, int64_t now) {
  if (uart.tx.count >= fifo_depth(uart)) {
    // A full FIFO ignores the byte; a full THR is overwritten, as on the chips.
    if (uart.fifo_enabled) return;
    queue_clear(uart.tx);
  }
  queue_put(uart.tx, value);
  uart.thre_pending = false;
  if (!uart.tsr_busy) load_shift_register(uart, now);
}

uint8_t read_lsr(UartChip& uart) {
  uint8_t lsr = uart.line_errors;
  if (uart.rx.count > 0) lsr |= UART_LSR_DR;
  if (uart.tx.count == 0) lsr |= UART_LSR_THRE;
  if (uart.tx.count == 0 && !uart.tsr_busy) lsr |= UART_LSR_TEMT;
  uart.line_errors = 0;
  return lsr;
}

void write_ier(UartChip& uart, uint8_t value) {
  bool thre_on = (value & UART_IER_THRE) && !(uart.ier & UART_IER_THRE);
  uart.ier = value & 0x0F;
  // Enabling the THR-empty interrupt while the THR is empty interrupts at once.
  if (thre_on && uart.tx.count == 0) uart.thre_pending = true;
}

void write_fcr(UartChip& uart, uint8_t value) {
  if (uart.model != UART_MODEL_16550A) return;
  uint8_t enable = value & UART_FCR_ENABLE;
  bool clear_rx = enable != uart.fifo_enabled || (enable && (value & UART_FCR_CLEAR_RX));
  bool clear_tx = enable != uart.fifo_enabled || (enable && (value & UART_FCR_CLEAR_TX));
  uart.fifo_enabled = enable;
  if (enable) uart.trigger = trigger_levels[(value & UART_FCR_TRIGGER) >> 6];
  if (clear_rx) {
    queue_clear(uart.rx);
    uart.timeout_pending = false;
  }
  if (clear_tx && uart.tx.count > 0) {
    queue_clear(uart.tx);
    uart.thre_pending = true;
  }
}

uint8_t read_iir_clearing(UartChip& uart) {
  uint8_t iir = uart_iir(uart);
  // Reading the identification clears a THR-empty cause it reports.
  if ((iir & UART_IIR_CAUSE) == UART_IIR_THRE) uart.thre_pending = false;
  return iir;
}

uint8_t read_msr(UartChip& uart) {
  update_lines(uart);
  uint8_t msr = uart.msr_lines | uart.msr_deltas;
  uart.msr_deltas = 0;
  return msr;
}

}  // namespace

void uart_reset(UartChip& uart, UartModel model, bool paced) {
  std::memset(&uart, 0, sizeof uart);
  uart.model = model;
  uart.paced = paced;
  uart.divisor = 12;  // whatever the BIOS set: 9600 baud
  uart.lcr = UART_LCR_WORD;
  uart.trigger = 1;
}

uint8_t uart_read(UartChip& uart, uint16_t reg, int64_t now) {
  bool dlab = (uart.lcr & UART_LCR_DLAB) != 0;
  switch (reg) {
    case UART_RBR: return dlab ? uart.divisor & 0xFF : read_rbr(uart, now);
    case UART_IER: return dlab ? uart.divisor >> 8 : uart.ier;
    case UART_IIR: return read_iir_clearing(uart);
    case UART_LCR: return uart.lcr;
    case UART_MCR: return uart.mcr;
    case UART_LSR: return read_lsr(uart);
    case UART_MSR: return read_msr(uart);
    case UART_SCR: return uart.model == UART_MODEL_8250 ? UART_SCR_ABSENT : uart.scr;
    default: return 0xFF;
  }
}

void uart_write(UartChip& uart, uint16_t reg, uint8_t value, int64_t now) {
  bool dlab = (uart.lcr & UART_LCR_DLAB) != 0;
  switch (reg) {
    case UART_THR:
      if (dlab) {
        uart.divisor = static_cast<uint16_t>((uart.divisor & 0xFF00) | value);
      } else {
        write_thr(uart, value, now);
      }
      break;
    case UART_IER:
      if (dlab) {
        uart.divisor = static_cast<uint16_t>((uart.divisor & 0x00FF) | value << 8);
      } else {
        write_ier(uart, value);
      }
      break;
    case UART_FCR: write_fcr(uart, value); break;
    case UART_LCR: uart.lcr = value; break;
    case UART_MCR:
      uart.mcr = value & 0x1F;
      update_lines(uart);
      break;
    case UART_SCR: uart.scr = value; break;
    default: break;  // LSR and MSR are read-only here
  }
}

int64_t uart_char_time(const UartChip& uart) {
  if (!uart.paced) return 0;
  // In half bits: start bit, data bits, parity, and 1, 1.5 or 2 stop bits.
  int word = 5 + (uart.lcr & UART_LCR_WORD);
  int half_bits = 2 + 2 * word + ((uart.lcr & UART_LCR_PARITY) ? 2 : 0);
  if (!(uart.lcr & UART_LCR_STOP2)) {
    half_bits += 2;
  } else {
    half_bits += word == 5 ? 3 : 4;
  }
  int64_t divisor = uart.divisor == 0 ? 65536 : uart.divisor;
  return half_bits * divisor * NS_PER_SECOND / (2 * int64_t{UART_BAUD_BASE});
}

void uart_receive(UartChip& uart, uint8_t byte, int64_t now) {
  uart.rx_activity = now;
  uart.timeout_pending = false;
  if (uart.rx.count < fifo_depth(uart)) {
    queue_put(uart.rx, byte);
    return;
  }
  // Overrun: with FIFOs the new character is lost, without them it replaces
  // the unread one.
  uart.line_errors |= UART_LSR_OE;
  if (!uart.fifo_enabled) {
    queue_clear(uart.rx);
    queue_put(uart.rx, byte);
  }
}

bool uart_tx_due(const UartChip& uart, int64_t now) {
  return uart.tsr_busy && uart.tsr_done <= now;
}

uint8_t uart_tx_finish(UartChip& uart, int64_t now) {
  uint8_t sent = uart.tsr;
  uart.tsr_busy = false;
  if (uart.tx.count > 0) {
    // Back to back with the last stop bit, unless the line was held longer
    // than a character (the far end could not take it): no time is banked.
    int64_t start = uart.tsr_done;
    int64_t char_time = uart_char_time(uart);
    if (start < now - char_time) start = now - char_time;
    load_shift_register(uart, start);
  }
  return sent;
}

void uart_set_lines(UartChip& uart, uint8_t lines) {
  uart.external_lines = lines & 0xF0;
  update_lines(uart);
}

void uart_tick(UartChip& uart, int64_t now) {
  if (!uart.fifo_enabled || uart.rx.count == 0 || uart.timeout_pending) return;
  if (now - uart.rx_activity >= UART_TIMEOUT_CHARS * uart_char_time(uart)) {
    uart.timeout_pending = true;
  }
}

int64_t uart_next_event(const UartChip& uart, bool line_free) {
  int64_t next = uart.tsr_busy && line_free ? uart.tsr_done : UART_NEVER;
  if (uart.fifo_enabled && uart.rx.count > 0 && !uart.timeout_pending) {
    int64_t timeout = uart.rx_activity + UART_TIMEOUT_CHARS * uart_char_time(uart);
    if (timeout < next) next = timeout;
  }
  return next;
}

uint8_t uart_iir(const UartChip& uart) {
  uint8_t fifo_bits = uart.fifo_enabled ? UART_IIR_FIFOS : 0;
  uint8_t cause = UART_IIR_NONE;
  bool data_ready = uart.fifo_enabled ? uart.rx.count >= uart.trigger : uart.rx.count > 0;
  if ((uart.ier & UART_IER_RLS) && (uart.line_errors & UART_LSR_ERRORS)) {
    cause = UART_IIR_RLS;
  } else if ((uart.ier & UART_IER_RDA) && data_ready) {
    cause = UART_IIR_RDA;
  } else if ((uart.ier & UART_IER_RDA) && uart.timeout_pending) {
    cause = UART_IIR_TIMEOUT;
  } else if ((uart.ier & UART_IER_THRE) && uart.thre_pending) {
    cause = UART_IIR_THRE;
  } else if ((uart.ier & UART_IER_MS) && uart.msr_deltas) {
    cause = UART_IIR_MS;
  }
  return fifo_bits | cause;
}

bool uart_irq(const UartChip& uart) {
  return (uart_iir(uart) & UART_IIR_CAUSE) != UART_IIR_NONE && (uart.mcr & UART_MCR_OUT2);
}

bool uart_model_from_name(const char* name, UartModel* model) {
  if (std::strcmp(name, "8250") == 0) {
    *model = UART_MODEL_8250;
  } else if (std::strcmp(name, "16450") == 0) {
    *model = UART_MODEL_16450;
  } else if (std::strcmp(name, "16550A") == 0 || std::strcmp(name, "16550a") == 0) {
    *model = UART_MODEL_16550A;
  } else {
    return false;
  }
  return true;
}
