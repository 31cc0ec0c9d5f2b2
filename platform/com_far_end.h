// com_far_end.h - what is at the other end of an emulated serial port's
// cable, chosen by ZODI_COM1..ZODI_COM4 (see pc_hardware.h): a real serial
// device, a pseudo-terminal, a Unix or loopback TCP socket, a capture file,
// or nothing.
//
// State: the ComFarEnd record of one port, owned by pc_machine.cpp and used
// under its lock. The two queues decouple the host's file descriptor from
// the emulated line: bytes read from the far end wait in `in` until the
// UART's receive line has carried them, bytes the UART has sent wait in
// `out` until the descriptor takes them. When `out` is full the emulated
// transmitter holds its character, so nothing sent is lost to a slow reader.
//
// Invariants: fd is -1 exactly when nothing is attached (never opened, or
// the peer went away); queue counts never exceed COM_QUEUE_SIZE; a far end
// that was named but failed (could not be opened, or detached by a failed
// write or read) keeps the errno of its first failure, so that a program can
// tell a lost byte from a sent one (com_link.h).
//
// May call: com_link.h (its kinds), POSIX (termios, sockets, pseudo-terminals).
#pragma once

#include <cstdint>

#include "platform/com_link.h"
#include "platform/pc_byte_queue.h"

constexpr int COM_QUEUE_SIZE = 4096;
constexpr int COM_PATH_CAP = 1024;  // a path of up to 1,023 bytes

using ComQueue = ByteQueue<COM_QUEUE_SIZE>;

struct ComFarEnd {
  ComKind kind;
  int fd;                      // the far end; -1 when nothing is attached
  int hold_fd;                 // pty: our own open slave, so it works with no peer
  bool paced;                  // ZODI_COMn_PACE is not 0
  int failure;                 // errno of the first failure that lost bytes (or of a
                               // far end that could not be opened), 0 none
  int detached;                // errno of a hang-up that lost nothing (yet), 0 none
  char pty_name[COM_PATH_CAP];  // pty: the slave's path
  char link[COM_PATH_CAP];     // pty: the symbolic link we made, "" if none
  ComQueue in;                 // received from the far end, not yet on the line
  ComQueue out;                // sent on the line, not yet written to the far end
  uint16_t applied_divisor;    // device: line settings last given to termios
  uint8_t applied_framing;
  bool line_applied;
  uint8_t applied_modem;       // device: DTR/RTS last set
  bool modem_applied;
};

// Opens the far end of COMn (number 1-4) as the environment names it. A far
// end that cannot be opened is reported on standard error and its failure
// kept; the port then has nothing attached.
void com_open(ComFarEnd& end, int number);
void com_close(ComFarEnd& end);

// True when bytes can come from this far end (not for a file or nothing).
bool com_receives(const ComFarEnd& end);

// Non-blocking transfers between the descriptor and the queues; a peer that
// has gone away, or a descriptor that fails, is detached with its failure.
void com_read(ComFarEnd& end);
void com_write(ComFarEnd& end);
void com_hang_up(ComFarEnd& end);
// Detaches a far end that failed with err. It is a failure (the first one is
// kept) if bytes were waiting for it, or once another byte is sent to it
// (com_sent_to_nothing); a peer that went after taking everything is not.
void com_fail(ComFarEnd& end, int err);
// The UART has sent a byte and nothing is attached to take it.
void com_sent_to_nothing(ComFarEnd& end);

// A real device follows the UART: speed from the divisor, word length, stop
// bits and parity from the line control register; DTR and RTS from the
// modem control register (both off in loopback). No-ops for other kinds.
void com_apply_line(ComFarEnd& end, uint16_t divisor, uint8_t line_control);
void com_apply_modem(ComFarEnd& end, uint8_t modem_control);

// The far end's modem lines in modem status register places (CTS, DSR, RI,
// DCD): a device's real lines; CTS, DSR and DCD for any other attached end;
// none when nothing is attached.
uint8_t com_modem_lines(const ComFarEnd& end);

// True while the far end still has sent bytes to take: the out queue, for
// a pty what its peer has not read yet (lost if the master closes), for a
// device what the host's driver has not put on the wire.
bool com_unsent(const ComFarEnd& end);
