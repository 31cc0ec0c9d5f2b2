// The two chip models on their own (no thread, no time passing but what the
// test gives): the 8259A's requests, priorities and ends of interrupt, and
// the UART's registers, FIFOs, interrupt identification and timing.
#include <gtest/gtest.h>

#include "platform/pc_pic.h"
#include "platform/pc_registers.h"
#include "platform/uart_chip.h"

namespace {

// --- 8259A ---------------------------------------------------------------

PicState open_pic() {
  PicState pic;
  pic_reset(pic, 0x08, 0x00);
  return pic;
}

uint8_t read_irr(PicState& pic) {
  // PIC_READ_IRR chooses what the next command port read returns, so the write has to come first.
  // The false argument picks the command port and true picks the data port, where the mask is.
  pic_write(pic, false, PIC_READ_IRR);
  return pic_read(pic, false);
}

uint8_t read_isr(PicState& pic) {
  pic_write(pic, false, PIC_READ_ISR);
  return pic_read(pic, false);
}

TEST(Pic, RequestAcknowledgeEndOfInterrupt) {
  PicState pic = open_pic();
  pic_set_input(pic, 4, true);
  EXPECT_EQ(read_irr(pic), 0x10);
  ASSERT_EQ(pic_pending(pic), 4);
  EXPECT_EQ(pic_acknowledge(pic, 4), 0x0C);
  EXPECT_EQ(read_isr(pic), 0x10);
  EXPECT_EQ(read_irr(pic), 0x00);
  EXPECT_EQ(pic_pending(pic), -1) << "no second interrupt while in service";
  // The input has to drop before the end of interrupt. Left high, it would be requested again at
  // once, as the next test shows.
  pic_set_input(pic, 4, false);
  pic_write(pic, false, PIC_EOI);
  EXPECT_EQ(read_isr(pic), 0x00);
  EXPECT_EQ(pic_pending(pic), -1) << "the cause was served";
}

TEST(Pic, LineStillHighAfterEndOfInterruptIsRaisedAgain) {
  PicState pic = open_pic();
  // The input is never lowered here, so the end of interrupt alone must bring the request back
  // without a new edge.
  pic_set_input(pic, 3, true);
  pic_acknowledge(pic, pic_pending(pic));
  pic_write(pic, false, PIC_EOI);
  EXPECT_EQ(pic_pending(pic), 3);
}

TEST(Pic, FixedPriorityAndNesting) {
  PicState pic = open_pic();
  pic_set_input(pic, 4, true);
  pic_set_input(pic, 3, true);
  EXPECT_EQ(pic_pending(pic), 3) << "lower line number first";
  pic_acknowledge(pic, 3);
  EXPECT_EQ(pic_pending(pic), -1) << "line 4 waits for line 3's end";
  pic_set_input(pic, 1, true);
  EXPECT_EQ(pic_pending(pic), 1) << "a higher line may nest";
  pic_acknowledge(pic, 1);
  pic_set_input(pic, 1, false);  // both causes served
  pic_set_input(pic, 3, false);
  pic_write(pic, false, PIC_EOI);  // non-specific: ends the highest, line 1
  EXPECT_EQ(read_isr(pic), 0x08);
  pic_write(pic, false, PIC_SPECIFIC_EOI | 3);
  EXPECT_EQ(read_isr(pic), 0x00);
  EXPECT_EQ(pic_pending(pic), 4);
}

TEST(Pic, MaskHoldsRequestBack) {
  PicState pic = open_pic();
  // The mask only stops a request from being offered. It is still recorded in the request
  // register, so opening the mask is enough to deliver it without touching the input again.
  pic_write(pic, true, 0x10);
  EXPECT_EQ(pic_read(pic, true), 0x10);
  pic_set_input(pic, 4, true);
  EXPECT_EQ(pic_pending(pic), -1);
  EXPECT_EQ(read_irr(pic), 0x10) << "requested while masked";
  pic_write(pic, true, 0x00);
  EXPECT_EQ(pic_pending(pic), 4);
}

TEST(Pic, InitialisationSequenceSetsVectorBase) {
  PicState pic = open_pic();
  pic_write(pic, false, 0x11);  // ICW1: edge, cascade, ICW4 follows
  EXPECT_EQ(pic_pending(pic), -1);
  pic_write(pic, true, 0x70);   // ICW2
  pic_write(pic, true, 0x02);   // ICW3
  pic_write(pic, true, 0x01);   // ICW4
  pic_write(pic, true, 0xFD);   // OCW1: mask
  EXPECT_EQ(pic_read(pic, true), 0xFD);
  pic_set_input(pic, 0, true);
  EXPECT_EQ(pic_pending(pic), -1) << "line 0 masked";
  pic_set_input(pic, 1, true);
  EXPECT_EQ(pic_acknowledge(pic, pic_pending(pic)), 0x71);
}

// --- UART ----------------------------------------------------------------

UartChip chip(UartModel model, bool fifo) {
  // Builds a paced chip at 9600 baud, 8N1 (115200 / 12). The divisor can only be written while bit
  // 7 of LCR is set, so LCR is written twice, the second time to bring the data and IER registers
  // back. FCR 0xC7 switches the FIFOs on, clears both and sets the trigger to 14. OUT2 is set last
  // because without it uart_irq stays false.
  UartChip u;
  uart_reset(u, model, true);
  uart_write(u, UART_LCR, 0x83, 0);
  uart_write(u, UART_DLL, 12, 0);
  uart_write(u, UART_DLM, 0, 0);
  uart_write(u, UART_LCR, 0x03, 0);
  if (fifo) uart_write(u, UART_FCR, 0xC7, 0);
  uart_write(u, UART_MCR, UART_MCR_OUT2, 0);
  return u;
}

// This goes through the register as a driver would, so it has the side effect of a real read: when
// the reported cause is THRE, the read clears it. Calling it twice can give two different answers.
// uart_iir looks without clearing.
uint8_t cause(UartChip& u) { return uart_read(u, UART_IIR, 0) & UART_IIR_CAUSE; }

TEST(Uart, DivisorLatchSharesTheFirstTwoRegisters) {
  UartChip u = chip(UART_MODEL_16450, false);
  // IER shares its address with the divisor's high byte. Writing it before the latch is opened
  // shows that the latch writes leave it alone.
  uart_write(u, UART_IER, 0x05, 0);
  uart_write(u, UART_LCR, 0x83, 0);
  uart_write(u, UART_DLL, 0x80, 0);
  uart_write(u, UART_DLM, 0x01, 0);
  EXPECT_EQ(uart_read(u, UART_DLL, 0), 0x80);
  EXPECT_EQ(uart_read(u, UART_DLM, 0), 0x01);
  uart_write(u, UART_LCR, 0x03, 0);
  EXPECT_EQ(uart_read(u, UART_IER, 0), 0x05);
  EXPECT_EQ(u.divisor, 0x180);
}

TEST(Uart, CharacterTimeFollowsDivisorAndFraming) {
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    int64_t ns;
  };
  // A character is one start bit plus data, parity and stop bits, so 0x1F gives 1 + 8 + 1 + 2 =
  // 12. The 7.5 bits of 5N1.5 are written as 15 half bits at twice the rate to stay in integers.
  // Divisor 0x600 is 1536, and 115200 / 1536 = 75.
  const Case cases[] = {
      {12, 0x03, 10 * 1000000000LL / 9600},      // 8N1: 10 bits
      {1, 0x03, 10 * 1000000000LL / 115200},     // 8N1 at 115200
      {1, 0x1F, 12 * 1000000000LL / 115200},     // 8E2: 12 bits
      {1, 0x04, 15 * 1000000000LL / 230400},     // 5N1.5: 7.5 bits
      {0x600, 0x02, 9 * 1000000000LL / 75},      // 7N1 at 75 baud
  };
  for (const Case& c : cases) {
    UartChip u;
    uart_reset(u, UART_MODEL_16550A, true);
    u.divisor = c.divisor;
    u.lcr = c.lcr;
    EXPECT_EQ(uart_char_time(u), c.ns) << c.divisor << " " << int(c.lcr);
  }
  UartChip unpaced;
  uart_reset(unpaced, UART_MODEL_16550A, false);
  EXPECT_EQ(uart_char_time(unpaced), 0);
}

TEST(Uart, InterruptIdentificationByPriority) {
  UartChip u = chip(UART_MODEL_16450, false);
  // All four causes are enabled and then raised in an order unlike their priority. Each step below
  // removes the highest one in its own way (LSR read, RBR read, IIR read, MSR read) to uncover the
  // next.
  uart_write(u, UART_IER, 0x0F, 0);
  EXPECT_EQ(uart_iir(u), UART_IIR_THRE) << "enabling with an empty THR";
  uart_set_lines(u, UART_MSR_CTS);
  uart_receive(u, 'a', 0);
  uart_receive(u, 'b', 0);  // overrun: replaces 'a'
  EXPECT_EQ(cause(u), UART_IIR_RLS);
  EXPECT_TRUE(uart_irq(u));
  // Reading LSR clears the overrun and with it the line status cause. The data ready bit survives,
  // so received data is reported next.
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & (UART_LSR_OE | UART_LSR_DR), UART_LSR_OE | UART_LSR_DR);
  EXPECT_EQ(cause(u), UART_IIR_RDA);
  EXPECT_EQ(uart_read(u, UART_RBR, 0), 'b');
  EXPECT_EQ(cause(u), UART_IIR_THRE);
  EXPECT_EQ(cause(u), UART_IIR_MS) << "reading the THRE cause cleared it";
  EXPECT_EQ(uart_read(u, UART_MSR, 0), UART_MSR_CTS | UART_MSR_DCTS);
  EXPECT_EQ(cause(u), UART_IIR_NONE);
  EXPECT_FALSE(uart_irq(u));
}

TEST(Uart, Out2GatesTheInterruptLine) {
  UartChip u = chip(UART_MODEL_16550A, true);
  uart_write(u, UART_IER, UART_IER_THRE, 0);
  EXPECT_TRUE(uart_irq(u));
  uart_write(u, UART_MCR, UART_MCR_DTR | UART_MCR_RTS, 0);
  EXPECT_FALSE(uart_irq(u));
  EXPECT_EQ(cause(u), UART_IIR_THRE) << "the cause stays; only the line is gated";
}

TEST(Uart, ReceivedDataInterruptAtTheTriggerLevel) {
  // The top two bits of FCR pick the level and bit 0 keeps the FIFOs on. For level 4, three bytes
  // raise nothing, the fourth raises the interrupt, and one read leaves three and drops it again.
  const uint8_t fcr[] = {0x01, 0x41, 0x81, 0xC1};
  const int levels[] = {1, 4, 8, 14};
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(levels[k]);
    UartChip u = chip(UART_MODEL_16550A, true);
    uart_write(u, UART_FCR, fcr[k], 0);
    uart_write(u, UART_IER, UART_IER_RDA, 0);
    for (int i = 1; i < levels[k]; i++) uart_receive(u, 'x', 0);
    EXPECT_EQ(cause(u), UART_IIR_NONE);
    uart_receive(u, 'x', 0);
    EXPECT_EQ(uart_read(u, UART_IIR, 0), UART_IIR_FIFOS | UART_IIR_RDA);
    uart_read(u, UART_RBR, 0);
    if (levels[k] > 1) {
      EXPECT_EQ(cause(u), UART_IIR_NONE) << "below the trigger again";
    }
  }
}

TEST(Uart, CharacterTimeoutAfterFourIdleCharacterTimes) {
  UartChip u = chip(UART_MODEL_16550A, true);  // trigger 14
  uart_write(u, UART_IER, UART_IER_RDA, 0);
  int64_t ct = uart_char_time(u);
  // Two bytes stay well under the trigger of 14, so only the time-out can report them. The four
  // idle character times count from the last arrival at ct, which gives 5 * ct. The read at 5 * ct
  // starts the count again, giving 9 * ct.
  uart_receive(u, 'a', 0);
  uart_receive(u, 'b', ct);
  EXPECT_EQ(uart_next_event(u, true), 5 * ct);
  uart_tick(u, 5 * ct - 1);
  EXPECT_EQ(cause(u), UART_IIR_NONE);
  uart_tick(u, 5 * ct);
  EXPECT_EQ(uart_read(u, UART_IIR, 0), UART_IIR_FIFOS | UART_IIR_TIMEOUT);
  EXPECT_EQ(uart_read(u, UART_RBR, 5 * ct), 'a');
  EXPECT_EQ(cause(u), UART_IIR_NONE) << "a read clears the time-out and restarts it";
  uart_tick(u, 9 * ct);
  EXPECT_EQ(cause(u), UART_IIR_TIMEOUT);
  EXPECT_EQ(uart_read(u, UART_RBR, 9 * ct), 'b');
  uart_tick(u, 20 * ct);
  EXPECT_EQ(cause(u), UART_IIR_NONE) << "no time-out with an empty FIFO";
}

TEST(Uart, FifoOverrunKeepsTheFirstSixteen) {
  UartChip u = chip(UART_MODEL_16550A, true);
  // Bytes 0 to 15 fill the FIFO and byte 16 is the one lost. This is the opposite of the one-byte
  // buffer, where the newest byte replaces the old one.
  for (int i = 0; i < 17; i++) uart_receive(u, static_cast<uint8_t>(i), 0);
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & UART_LSR_OE, UART_LSR_OE);
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & UART_LSR_OE, 0) << "cleared by the read";
  for (int i = 0; i < 16; i++) EXPECT_EQ(uart_read(u, UART_RBR, 0), i);
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & UART_LSR_DR, 0);
}

TEST(Uart, TransmitterHoldingAndShiftRegisters) {
  UartChip u = chip(UART_MODEL_16450, false);
  int64_t ct = uart_char_time(u);
  uart_write(u, UART_THR, 'a', 0);  // straight into the shift register
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & (UART_LSR_THRE | UART_LSR_TEMT), UART_LSR_THRE);
  uart_write(u, UART_THR, 'b', 0);  // waits in the THR
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & UART_LSR_THRE, 0);
  EXPECT_FALSE(uart_tx_due(u, ct - 1));
  ASSERT_TRUE(uart_tx_due(u, ct));
  // Finishing 'a' at ct moves 'b' from the THR into the shift register in the same call. That
  // empties the THR and sets the next completion at 2 * ct, with no gap on the line.
  EXPECT_EQ(uart_tx_finish(u, ct), 'a');
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & UART_LSR_THRE, UART_LSR_THRE);
  EXPECT_EQ(u.tsr_done, 2 * ct) << "back to back";
  EXPECT_EQ(uart_tx_finish(u, 2 * ct), 'b');
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & UART_LSR_TEMT, UART_LSR_TEMT);
}

TEST(Uart, FifoControlOnlyOnThe16550A) {
  for (UartModel model : {UART_MODEL_8250, UART_MODEL_16450}) {
    // The helper writes FCR here too. These models must ignore it, so the second byte overwrites
    // the first.
    UartChip u = chip(model, true);
    EXPECT_EQ(uart_read(u, UART_IIR, 0) & UART_IIR_FIFOS, 0);
    uart_receive(u, 1, 0);
    uart_receive(u, 2, 0);
    EXPECT_EQ(uart_read(u, UART_RBR, 0), 2) << "one-byte receive buffer";
  }
  UartChip u = chip(UART_MODEL_16550A, true);
  EXPECT_EQ(uart_read(u, UART_IIR, 0) & UART_IIR_FIFOS, UART_IIR_FIFOS);
  // This byte is left waiting so that the cleared data ready bit below shows it was thrown away.
  uart_receive(u, 1, 0);
  uart_write(u, UART_FCR, 0xC6, 0);  // FIFOs off, cleared
  EXPECT_EQ(uart_read(u, UART_IIR, 0) & UART_IIR_FIFOS, 0);
  EXPECT_EQ(uart_read(u, UART_LSR, 0) & UART_LSR_DR, 0);
}

TEST(Uart, ScratchRegisterAbsentOnThe8250) {
  UartChip old = chip(UART_MODEL_8250, false);
  uart_write(old, UART_SCR, 0x5A, 0);
  // Only a failure to hold the value is required. What an absent register reads as is left open.
  EXPECT_NE(uart_read(old, UART_SCR, 0), 0x5A);
  UartChip u = chip(UART_MODEL_16450, false);
  uart_write(u, UART_SCR, 0x5A, 0);
  EXPECT_EQ(uart_read(u, UART_SCR, 0), 0x5A);
}

TEST(Uart, LoopbackReturnsModemControlAsModemStatus) {
  UartChip u = chip(UART_MODEL_16550A, true);
  uart_set_lines(u, UART_MSR_CTS | UART_MSR_DSR | UART_MSR_DCD);
  // Setting the lines left change bits behind. This read clears them, so the ones checked below
  // come from the switch to loopback alone.
  uart_read(u, UART_MSR, 0);
  uart_write(u, UART_MCR, UART_MCR_LOOP | UART_MCR_DTR | UART_MCR_OUT1, 0);
  uint8_t msr = uart_read(u, UART_MSR, 0);
  // In loopback DTR comes back as DSR, RTS as CTS, OUT1 as RI and OUT2 as DCD. CTS and DCD were
  // high and now fall, so they report a change. DSR stays high and does not. RI rises, which is
  // not reported, since its change bit marks only the falling edge produced below.
  EXPECT_EQ(msr & 0xF0, UART_MSR_DSR | UART_MSR_RI);
  EXPECT_EQ(msr & UART_MSR_DELTAS, UART_MSR_DCTS | UART_MSR_DDCD);
  uart_write(u, UART_MCR, UART_MCR_LOOP | UART_MCR_DTR, 0);
  EXPECT_EQ(uart_read(u, UART_MSR, 0) & UART_MSR_TERI, UART_MSR_TERI) << "RI's trailing edge";
}

}  // namespace
