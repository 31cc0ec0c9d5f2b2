// pc_pic.h - model of one 8259A programmable interrupt controller, as the
// PC/AT wires it: edge-triggered requests, fixed priority (line 0 highest),
// non-specific and specific end of interrupt, OCW3 register selection and
// the ICW1-ICW4 initialisation sequence.
//
// State: the PicState record; the functions are pure (no locking, no time);
// pc_machine.cpp owns the two records and calls these under its lock.
//
// Invariants: a request bit (irr) is set by a rising edge of its input and
// cleared when the input falls or the line is acknowledged; an in-service
// bit (isr) is set by acknowledgement and cleared by an end of interrupt.
// After an end of interrupt a line whose input is still high is requested
// again: a UART that still has a cause pending raises a new interrupt.
//
// Simpler than the chip: no rotation, special mask, poll or buffered modes
// and no spurious IRQ 7; level-triggered mode is ignored.
#pragma once

#include <cstdint>

struct PicState {
  uint8_t irr;          // interrupt request register
  uint8_t isr;          // in-service register
  uint8_t imr;          // interrupt mask register
  uint8_t inputs;       // current levels of the eight request inputs
  uint8_t read_isr;     // OCW3 choice: command-port reads give isr (else irr)
  uint8_t vector_base;  // ICW2: vector of line 0
  uint8_t init_step;    // 0 ready; 2, 3, 4: the next data write is that ICW
  uint8_t init_icw4;    // ICW1 asked for an ICW4
  uint8_t init_single;  // ICW1 said there is no cascade (no ICW3)
};

// Powers up the controller as the BIOS leaves it: initialised, the given
// vector base and mask, nothing requested or in service.
void pic_reset(PicState& pic, uint8_t vector_base, uint8_t mask);

// Sets the level of one request input (0-7).
void pic_set_input(PicState& pic, int line, bool high);

// The line the controller would interrupt for now (a requested, unmasked line
// of higher priority than any in service), or -1.
int pic_pending(const PicState& pic);

// Interrupt acknowledge for a line pic_pending gave: the line goes in
// service and its request is cleared. Returns the line's vector.
uint8_t pic_acknowledge(PicState& pic, int line);

// A processor write to the command port (even, data_port false) or the data
// port (odd, true), and a read of either.
void pic_write(PicState& pic, bool data_port, uint8_t value);
uint8_t pic_read(const PicState& pic, bool data_port);
