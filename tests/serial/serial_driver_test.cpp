// The serial driver against the emulated PC: parameter checks, what open and
// close leave in the controller and the UART, the rings' limits and wraps,
// and FIFO detection on each UART model. Received bytes come from the
// UART's own loopback, unpaced, so no far end is needed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pc_hardware.h"
#include "platform/pc_registers.h"
#include "serial/serial_driver.h"
#include "serial_test_support.h"

using namespace serial_test;

namespace {

// Sends bytes through port 0 and gets them back: serial_putc fills the transmit ring, the
// interrupt handler feeds the UART, loopback returns each byte to the receive ring, and take_all
// collects it. The emulated machine runs on a thread of its own, so a test either waits with
// wait_for before it looks at ring state or holds the handler off with disable(). Loopback has to
// be switched on after serial_open, which sets the modem control register itself. The tests share
// one pair of buffers and one port, so each test closes what it opened before the fixture checks
// the port and stops the machine.
constexpr uint16_t COM1 = 0x3F8;
// IRQ 4 on the master controller, whose vectors start at 0x08: 0x08 + 4.
constexpr int COM1_VECTOR = 0x0C;

Rings rings;

// Serves only as a recognisable address, to show that a vector was left alone or put back.
void sentinel_vector() {}

// The divisor's low byte shares its address with the data register, so the latch bit is set for
// one read and the old LCR value is then put back. Use it only while no bytes are moving, since
// the data register is out of reach in between.
uint8_t read_divisor_low(uint16_t base) {
  uint8_t lcr = inportb(base + UART_LCR);
  outportb(base + UART_LCR, lcr | UART_LCR_DLAB);
  uint8_t low = inportb(base + UART_DLL);
  outportb(base + UART_LCR, lcr);
  return low;
}

void loopback_on(uint16_t base = COM1) {
  // Only the loop bit is added. Writing the register afresh would drop OUT2, and without that the
  // UART's interrupt no longer reaches the controller.
  outportb(base + UART_MCR, inportb(base + UART_MCR) | UART_MCR_LOOP);
}

// Everything sent has looped back and been taken by the handler.
bool line_quiet(uint16_t base = COM1) {
  // A byte goes from the ring to the transmitter to the receiver, and each condition covers one of
  // these places. Testing the ring alone would report quiet while the last bytes are still on
  // their way.
  uint8_t lsr = inportb(base + UART_LSR);
  return serial_tx_count(0) == 0 && (lsr & UART_LSR_TEMT) && !(lsr & UART_LSR_DR);
}

void send_all(const std::string& bytes) {
  // A failed ASSERT leaves only this helper, so the calling test goes on with the rest unsent. The
  // string must fit the free space in the transmit ring, because a full ring is a failure here and
  // not a reason to wait.
  for (char c : bytes) ASSERT_EQ(serial_putc(0, static_cast<uint8_t>(c)), SERIAL_OK);
}

// The count decides when to stop, because serial_getc returns 0 both for an empty ring and for a
// received zero byte.
std::string take_all() {
  std::string got;
  while (serial_rx_count(0) > 0) got += static_cast<char>(serial_getc(0));
  return got;
}

class SerialDriver : public ::testing::Test {
 protected:
  void SetUp() override { fresh_machine({{"ZODI_COM1_PACE", "0"}}); }
  // This runs after failed tests too, so each test ends with a check of the port's ring state,
  // made before the machine is stopped.
  void TearDown() override {
    EXPECT_TRUE(serial_check(0));
    pc_machine_stop();
  }
};

// One refused call: spoil damages parameters that are otherwise good, so the expected code can
// only come from that damage. The port number is kept apart because serial_open takes it as an
// argument of its own.
struct BadParams {
  const char* what;
  int16_t port;
  void (*spoil)(SerialParams&);
  int16_t expected;
};

// Several values sit just past an accepted one: baud index 11 and modes 1 and 5 open successfully
// in AcceptedLimits, while 12, 0 and 6 are refused here.
const BadParams bad_params[] = {
    {"port 4", 4, [](SerialParams&) {}, SERIAL_BAD_PORT},
    {"port -1", -1, [](SerialParams&) {}, SERIAL_BAD_PORT},
    {"baud index 12", 0, [](SerialParams& p) { p.baud_index = 12; }, SERIAL_BAD_BAUD},
    {"mode 0", 0, [](SerialParams& p) { p.mode = 0; }, SERIAL_BAD_MODE},
    {"mode 6", 0, [](SerialParams& p) { p.mode = 6; }, SERIAL_BAD_MODE},
    {"null tx buffer", 0, [](SerialParams& p) { p.tx_buffer = nullptr; }, SERIAL_NULL_BUFFER},
    {"null rx buffer", 0, [](SerialParams& p) { p.rx_buffer = nullptr; }, SERIAL_NULL_BUFFER},
    {"tx size 0", 0, [](SerialParams& p) { p.tx_size = 0; }, SERIAL_ZERO_SIZE},
    {"rx size 0", 0, [](SerialParams& p) { p.rx_size = 0; }, SERIAL_ZERO_SIZE},
    {"io base 0", 0, [](SerialParams& p) { p.io_base = 0; }, SERIAL_BAD_IO_BASE},
    {"irq 0", 0, [](SerialParams& p) { p.irq = 0; }, SERIAL_BAD_IRQ},
    {"irq 16", 0, [](SerialParams& p) { p.irq = 16; }, SERIAL_BAD_IRQ},
    {"first failing check wins", 0,
     [](SerialParams& p) {
       // Three fields are wrong at once and the mode's code comes back, so the mode has to be
       // checked before the I/O base and the IRQ. Reordering the checks in serial_open changes
       // this result.
       p.mode = 0;
       p.io_base = 0;
       p.irq = 0;
     },
     SERIAL_BAD_MODE},
};

TEST_F(SerialDriver, RefusedOpenReturnsItsCodeAndTouchesNothing) {
  setvect(COM1_VECTOR, sentinel_vector);
  // The rows share one machine, so the vector and mask are recorded once. Anything a refused open
  // leaves behind shows up in its own row.
  uint8_t master_mask = inportb(PIC_MASTER_DATA);
  for (const BadParams& c : bad_params) {
    SCOPED_TRACE(c.what);
    SerialParams p = editor_params(rings);
    c.spoil(p);
    int16_t result = serial_open(c.port, &p);
    EXPECT_EQ(result, c.expected) << serial_result_name(result);
    EXPECT_EQ(getvect(COM1_VECTOR), sentinel_vector);
    EXPECT_EQ(inportb(PIC_MASTER_DATA), master_mask);
    EXPECT_EQ(inportb(COM1 + UART_MCR), 0);
    EXPECT_EQ(inportb(COM1 + UART_IER), 0);
  }
}

TEST_F(SerialDriver, AcceptedLimits) {
  struct Case {
    uint16_t baud_index;
    uint8_t mode;
    uint8_t divisor_low;
  };
  // Only the low byte of the divisor is compared. Index 11 gives 1 (115200 baud) and index 7 gives
  // 12 (9600). For index 0 the low byte is zero, so that row says nothing about the high byte.
  for (Case c : {Case{11, 1, 1}, Case{0, 5, 0x00}, Case{7, 1, 12}}) {
    SerialParams p = editor_params(rings);
    p.baud_index = c.baud_index;
    p.mode = c.mode;
    ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
    EXPECT_EQ(read_divisor_low(COM1), c.divisor_low);
    EXPECT_EQ(serial_close(0), SERIAL_OK);
  }
}

TEST_F(SerialDriver, BadPortNumberForEveryOperation) {
  for (int16_t port : {int16_t{4}, int16_t{-1}, int16_t{100}}) {
    EXPECT_EQ(serial_close(port), SERIAL_BAD_PORT);
    EXPECT_EQ(serial_putc(port, 'x'), SERIAL_BAD_PORT);
    // From here on the functions return data, counts or status, not a result code, so a bad port
    // can only show as 0. A caller cannot tell that from an empty ring.
    EXPECT_EQ(serial_getc(port), 0);
    EXPECT_EQ(serial_rx_count(port), 0);
    EXPECT_EQ(serial_tx_count(port), 0);
    EXPECT_EQ(serial_status(port), 0);
  }
}

TEST_F(SerialDriver, EveryResultCodeHasAName) {
  // The list is kept by hand: a new result code is not covered until it is added here.
  const int16_t codes[] = {SERIAL_OK,          SERIAL_BAD_PORT,  SERIAL_BAD_BAUD,
                           SERIAL_BAD_MODE,    SERIAL_NULL_BUFFER, SERIAL_ZERO_SIZE,
                           SERIAL_BAD_IO_BASE, SERIAL_BAD_IRQ,   SERIAL_TX_FULL};
  for (int16_t code : codes) EXPECT_STRNE(serial_result_name(code), "SERIAL_UNKNOWN");
  EXPECT_STREQ(serial_result_name(SERIAL_TX_FULL), "SERIAL_TX_FULL");
  EXPECT_STREQ(serial_result_name(2), "SERIAL_UNKNOWN");
}

TEST_F(SerialDriver, OpenProgramsUartAndControllerCloseRestoresThem) {
  setvect(COM1_VECTOR, sentinel_vector);
  SerialParams p = editor_params(rings);
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  EXPECT_EQ(getvect(COM1_VECTOR), serial_entry_0);
  // Bit 0x10 is IRQ 4, and a clear bit means the line is open.
  EXPECT_EQ(inportb(PIC_MASTER_DATA) & 0x10, 0);
  EXPECT_EQ(inportb(COM1 + UART_LCR), 0x03);
  EXPECT_EQ(read_divisor_low(COM1), 12);
  EXPECT_EQ(inportb(COM1 + UART_MCR), UART_MCR_DTR | UART_MCR_RTS | UART_MCR_OUT2);
  // Only the receive interrupt is on after opening. With nothing to send, an enabled transmit
  // interrupt would fire at once, because the holding register is empty.
  EXPECT_EQ(inportb(COM1 + UART_IER), UART_IER_RDA);
  EXPECT_EQ(serial_ports[0].use_fifo, 1);
  EXPECT_EQ(serial_ports[0].saved_vector, sentinel_vector);
  // THR and shift register empty, nothing received.
  EXPECT_EQ(serial_status(0) >> 8, UART_LSR_THRE | UART_LSR_TEMT);

  ASSERT_EQ(serial_close(0), SERIAL_OK);
  EXPECT_EQ(getvect(COM1_VECTOR), sentinel_vector);
  EXPECT_EQ(inportb(PIC_MASTER_DATA) & 0x10, 0x10);
  EXPECT_EQ(inportb(PIC_MASTER_DATA) & 0x04, 0) << "cascade input stays open";
  EXPECT_EQ(inportb(COM1 + UART_MCR) & (UART_MCR_DTR | UART_MCR_RTS | UART_MCR_OUT2), 0);
  EXPECT_EQ(inportb(COM1 + UART_IER), 0);
}

TEST_F(SerialDriver, LoopbackRoundTripKeepsEveryByteInOrder) {
  SerialParams p = editor_params(rings);
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  loopback_on();
  std::string sent;
  // Steps of 7 modulo 256 pass through all 256 byte values before repeating, so zero and the
  // control codes are included, and a lost or swapped byte shows in the comparison.
  for (int i = 0; i < 600; i++) sent += static_cast<char>(i * 7);
  std::string got;
  // The receive ring is emptied after every byte and whenever the transmit ring is full. Otherwise
  // it could fill up, and bytes that arrive at a full ring are dropped.
  for (char c : sent) {
    while (serial_putc(0, static_cast<uint8_t>(c)) == SERIAL_TX_FULL) got += take_all();
    got += take_all();
  }
  ASSERT_TRUE(wait_for([&] {
    got += take_all();
    return got.size() == sent.size();
  }));
  EXPECT_EQ(got, sent);
  EXPECT_EQ(serial_close(0), SERIAL_OK);
}

TEST_F(SerialDriver, GetcOnEmptyRingGivesZeroAndChangesNothing) {
  SerialParams p = editor_params(rings);
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  EXPECT_EQ(serial_getc(0), 0);
  // The returned 0 proves little by itself, so the count and read index are checked as well. An
  // index that moved on an empty ring would skip the next byte.
  EXPECT_EQ(serial_ports[0].rx.count, 0);
  EXPECT_EQ(serial_ports[0].rx.read_index, 0);
  EXPECT_EQ(serial_close(0), SERIAL_OK);
}

TEST_F(SerialDriver, ReceivedZeroByteIsCountedAndTaken) {
  SerialParams p = editor_params(rings);
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  loopback_on();
  ASSERT_EQ(serial_putc(0, 0x00), SERIAL_OK);
  ASSERT_TRUE(wait_for([] { return serial_rx_count(0) == 1; }));
  EXPECT_EQ(serial_getc(0), 0x00);
  EXPECT_EQ(serial_rx_count(0), 0);
  EXPECT_EQ(serial_close(0), SERIAL_OK);
}

// With the interrupt flag clear nothing leaves the ring: the N+1st byte is
// refused and the first N are sent, in order, once interrupts are back.
TEST_F(SerialDriver, TransmitRingOfSizeNRefusesByteAfterN) {
  for (uint16_t size : {uint16_t{1}, uint16_t{5}, uint16_t{1024}}) {
    SCOPED_TRACE(size);
    // The receive ring is larger than the biggest transmit ring, so what loops back always fits
    // and a shortfall can only come from sending.
    SerialParams p = editor_params(rings, size, 2048);
    ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
    loopback_on();
    disable();
    std::string sent;
    for (int i = 0; i < size; i++) sent += static_cast<char>('a' + i % 26);
    send_all(sent);
    // The refused byte is not a letter from the sequence, so it would stand out if it were sent
    // after all.
    EXPECT_EQ(serial_putc(0, '!'), SERIAL_TX_FULL);
    EXPECT_EQ(serial_tx_count(0), size);
    EXPECT_TRUE(serial_check(0));
    // The handler cannot run until this call, so waiting before it would never see the ring drain.
    enable();
    ASSERT_TRUE(wait_for([] { return line_quiet(); }));
    EXPECT_EQ(take_all(), sent);
    EXPECT_EQ(serial_close(0), SERIAL_OK);
  }
}

TEST_F(SerialDriver, BothIndexesOfBothRingsWrap) {
  SerialParams p = editor_params(rings, 4, 4);
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  loopback_on();
  // A reference to the driver's live state, so the indexes read below follow the handler's
  // progress.
  const SerialPort& sp = serial_ports[0];
  disable();
  // With four slots, "abc" brings every index to 3. "de" then uses slots 3 and 0 and leaves each
  // index at 1, so both writers and both readers cross the end of their ring.
  send_all("abc");
  EXPECT_EQ(sp.tx.write_index, 3);
  enable();
  ASSERT_TRUE(wait_for([] { return line_quiet(); }));
  EXPECT_EQ(sp.tx.read_index, 3);
  EXPECT_EQ(sp.rx.write_index, 3);
  EXPECT_EQ(take_all(), "abc");
  EXPECT_EQ(sp.rx.read_index, 3);

  disable();
  send_all("de");
  EXPECT_EQ(sp.tx.write_index, 1) << "3 -> 0 -> 1";
  EXPECT_TRUE(serial_check(0));
  enable();
  ASSERT_TRUE(wait_for([] { return line_quiet(); }));
  EXPECT_EQ(sp.tx.read_index, 1);
  EXPECT_EQ(sp.rx.write_index, 1);
  EXPECT_EQ(take_all(), "de");
  EXPECT_EQ(sp.rx.read_index, 1);
  EXPECT_EQ(serial_close(0), SERIAL_OK);
}

TEST_F(SerialDriver, ByteArrivingAtFullReceiveRingIsDropped) {
  SerialParams p = editor_params(rings, 64, 4);
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  loopback_on();
  send_all("ABCD");
  ASSERT_TRUE(wait_for([] { return line_quiet(); }));
  // The ring already holds four of four, so both bytes must be thrown away. The indexes are both
  // 0, just as in an unused ring, and only the count of 4 tells full from empty.
  send_all("EF");
  ASSERT_TRUE(wait_for([] { return line_quiet(); }));
  const SerialRing& rx = serial_ports[0].rx;
  EXPECT_EQ(rx.count, 4);
  EXPECT_EQ(rx.write_index, 0);
  EXPECT_EQ(rx.read_index, 0);
  EXPECT_EQ(std::memcmp(rings.rx, "ABCD", 4), 0) << "contents unchanged";
  EXPECT_EQ(take_all(), "ABCD");
  // Dropping bytes must not stop reception, so one more byte is sent once there is room.
  send_all("G");
  ASSERT_TRUE(wait_for([] { return serial_rx_count(0) == 1; }));
  EXPECT_EQ(take_all(), "G");
  EXPECT_EQ(serial_close(0), SERIAL_OK);
}

struct FifoCase {
  const char* model;
  uint8_t use_fifo;
  uint16_t expected;
};

TEST_F(SerialDriver, FifoUsedOnlyWhenAsked16550AFound) {
  const FifoCase cases[] = {{"8250", 1, 0},    {"16450", 1, 0},  {"16550A", 1, 1},
                            {"16550A", 0, 0},  {"8250", 0, 0}};
  for (const FifoCase& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " use_fifo " + std::to_string(c.use_fifo));
    // The model is chosen when the machine starts, so the fixture's machine is replaced before the
    // port is opened.
    fresh_machine({{"ZODI_COM1_PACE", "0"}, {"ZODI_UART", c.model}});
    SerialParams p = editor_params(rings);
    p.use_fifo = c.use_fifo;
    ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
    // After opening, this field tells what is in use and not what was asked for: an 8250 asked for
    // FIFOs ends with 0.
    EXPECT_EQ(serial_ports[0].use_fifo, c.expected);
    EXPECT_EQ(inportb(COM1 + UART_IIR) & UART_IIR_FIFOS, c.expected ? UART_IIR_FIFOS : 0);
    loopback_on();
    send_all("working");
    std::string got;
    ASSERT_TRUE(wait_for([&] {
      got += take_all();
      return got.size() >= 7;
    }));
    EXPECT_EQ(got, "working");
    EXPECT_EQ(serial_close(0), SERIAL_OK);
  }
}

// A line on the slave controller: vector 0x70 + line - 8, both masks, and the
// end of interrupt at both controllers (the UART is jumpered to IRQ 10).
TEST_F(SerialDriver, SlaveControllerLine) {
  fresh_machine({{"ZODI_COM1_PACE", "0"}, {"ZODI_COM1_IRQ", "10"}});
  setvect(0x72, sentinel_vector);
  SerialParams p = editor_params(rings);
  p.irq = 10;
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  EXPECT_EQ(getvect(0x72), serial_entry_0);
  EXPECT_EQ(inportb(PIC_SLAVE_DATA) & 0x04, 0);
  EXPECT_EQ(inportb(PIC_MASTER_DATA) & 0x04, 0);
  loopback_on();
  std::string sent(300, 'x');
  for (size_t i = 0; i < sent.size(); i++) sent[i] = static_cast<char>('0' + i % 10);
  std::string got;
  // The transfer takes many interrupts. If the end of interrupt were missing at either controller,
  // the line would be blocked after the first one and the wait below would run out.
  for (char c : sent) {
    while (serial_putc(0, static_cast<uint8_t>(c)) == SERIAL_TX_FULL) got += take_all();
  }
  ASSERT_TRUE(wait_for([&] {
    got += take_all();
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(got, sent);
  outportb(PIC_SLAVE_COMMAND, PIC_READ_ISR);
  EXPECT_EQ(inportb(PIC_SLAVE_COMMAND), 0) << "every interrupt ended";
  ASSERT_EQ(serial_close(0), SERIAL_OK);
  EXPECT_EQ(getvect(0x72), sentinel_vector);
  EXPECT_EQ(inportb(PIC_SLAVE_DATA) & 0x04, 0x04);
  EXPECT_EQ(inportb(PIC_MASTER_DATA) & 0x04, 0) << "cascade input stays open";
}

TEST_F(SerialDriver, LineControlBit7NeverLeavesDivisorLatchOn) {
  SerialParams p = editor_params(rings);
  // Bit 7 of LCR opens the divisor latch. If it stayed set, bytes written to the data register
  // would change the baud rate instead of being sent, so the round trip below checks more than the
  // register value.
  p.line_control = 0x83;
  ASSERT_EQ(serial_open(0, &p), SERIAL_OK);
  EXPECT_EQ(inportb(COM1 + UART_LCR), 0x03);
  loopback_on();
  send_all("ok");
  ASSERT_TRUE(wait_for([] { return serial_rx_count(0) == 2; }));
  EXPECT_EQ(take_all(), "ok");
  EXPECT_EQ(serial_close(0), SERIAL_OK);
}

}  // namespace
