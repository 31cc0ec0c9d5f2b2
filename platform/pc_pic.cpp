// pc_pic.cpp - the 8259A model; see pc_pic.h.
#include "platform/pc_pic.h"

#include "platform/pc_registers.h"

namespace {

constexpr uint8_t PIC_OCW2_EOI_BIT = 0x20;  // OCW2 bit 5: an end of interrupt
constexpr uint8_t PIC_OCW2_SPECIFIC = 0x40;  // OCW2 bit 6: the low bits name the line
constexpr uint8_t PIC_OCW3_READ = 0x02;      // OCW3 bit 1: bit 0 selects the register
constexpr uint8_t PIC_ICW1_ICW4 = 0x01;
constexpr uint8_t PIC_ICW1_SINGLE = 0x02;

uint8_t bit(int line) { return static_cast<uint8_t>(1u << line); }

// Ends the interrupt of one line; a line still held high asks again.
void end_line(PicState& pic, int line) {
  pic.isr &= static_cast<uint8_t>(~bit(line));
  if (pic.inputs & bit(line)) pic.irr |= bit(line);
}

void write_command(PicState& pic, uint8_t value) {
  if (value & PIC_ICW1) {
    // ICW1 starts initialisation: mask, requests and services are cleared.
    pic.imr = 0;
    pic.isr = 0;
    pic.irr = 0;
    pic.read_isr = 0;
    pic.init_icw4 = value & PIC_ICW1_ICW4;
    pic.init_single = (value & PIC_ICW1_SINGLE) != 0;
    pic.init_step = 2;
    return;
  }
  if (value & PIC_OCW3) {
    if (value & PIC_OCW3_READ) pic.read_isr = value & 1;
    return;
  }
  if (!(value & PIC_OCW2_EOI_BIT)) return;  // rotation commands: not modelled
  if (value & PIC_OCW2_SPECIFIC) {
    end_line(pic, value & 7);
    return;
  }
  for (int line = 0; line < 8; line++) {
    if (pic.isr & bit(line)) {
      end_line(pic, line);
      return;
    }
  }
}

void write_init(PicState& pic, uint8_t value) {
  uint8_t after_icw3 = pic.init_icw4 ? 4 : 0;
  if (pic.init_step == 2) {
    pic.vector_base = value & 0xF8;
    pic.init_step = pic.init_single ? after_icw3 : 3;
  } else if (pic.init_step == 3) {
    pic.init_step = after_icw3;  // the cascade wiring is fixed on the PC/AT
  } else {
    pic.init_step = 0;  // ICW4: 8086 mode; other modes are not modelled
  }
}

}  // namespace

void pic_reset(PicState& pic, uint8_t vector_base, uint8_t mask) {
  pic = PicState{};
  pic.vector_base = vector_base;
  pic.imr = mask;
}

void pic_set_input(PicState& pic, int line, bool high) {
  bool was_high = (pic.inputs & bit(line)) != 0;
  if (high && !was_high) {
    pic.inputs |= bit(line);
    pic.irr |= bit(line);
  } else if (!high && was_high) {
    pic.inputs &= static_cast<uint8_t>(~bit(line));
    pic.irr &= static_cast<uint8_t>(~bit(line));
  }
}

int pic_pending(const PicState& pic) {
  if (pic.init_step != 0) return -1;
  for (int line = 0; line < 8; line++) {
    if (pic.isr & bit(line)) return -1;
    if (pic.irr & ~pic.imr & bit(line)) return line;
  }
  return -1;
}

uint8_t pic_acknowledge(PicState& pic, int line) {
  pic.irr &= static_cast<uint8_t>(~bit(line));
  pic.isr |= bit(line);
  return static_cast<uint8_t>(pic.vector_base + line);
}

void pic_write(PicState& pic, bool data_port, uint8_t value) {
  if (!data_port) {
    write_command(pic, value);
  } else if (pic.init_step != 0) {
    write_init(pic, value);
  } else {
    pic.imr = value;
  }
}

uint8_t pic_read(const PicState& pic, bool data_port) {
  if (data_port) return pic.imr;
  return pic.read_isr ? pic.isr : pic.irr;
}
