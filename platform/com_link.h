// com_link.h - what a program may learn about the cable of an emulated
// serial port beyond what the UART's registers show: what the environment
// put at its far end (ZODI_COMn, see pc_hardware.h), whether bytes move at
// the baud rate, whether the far end still holds bytes it has not passed on,
// and why it failed.
//
// A real PC tells a program none of this. Here the far end is a host file,
// socket or device, and its failures (a full disk, a peer that went away, a
// path that could not be opened) would otherwise vanish with the bytes: a
// program that must not report a lost byte as sent (zodiemb) asks here,
// beside the serial driver, and decides from the answer.
//
// State: none of its own; a view of the emulated machine's far ends, taken
// under the machine's lock (pc_machine.cpp).
//
// May call: nothing (implemented by pc_machine.cpp).
#pragma once

#include <cstdint>

// What is at the far end of a port's cable.
enum ComKind : uint8_t {
  COM_NONE,    // nothing attached: the line is silent
  COM_DEVICE,  // a real serial device
  COM_PTY,     // a pseudo-terminal (a program standing in for a device)
  COM_UNIX,    // a Unix socket (a simulator)
  COM_TCP,     // a loopback TCP port (a simulator)
  COM_FILE,    // a capture file
};

struct ComLinkState {
  ComKind kind;   // what the environment named; COM_NONE also when it could not be opened
  bool paced;     // bytes take their time at the programmed baud rate
  bool holding;   // bytes the UART has sent that the far end has not passed on yet
  int failure;    // errno of the far end's first failure (it could not be
                  // opened, a write or read failed, the peer hung up); 0 none.
                  // Bytes sent after a failure are lost.
};

// The state of COMn (number 1 to 4); all zero for another number.
ComLinkState com_link_state(int number);

// True when an embosser or a device on this kind of far end takes bytes at
// the pace of a serial line (a real device, or a program on a pty).
inline bool com_kind_is_serial_line(ComKind kind) { return kind == COM_DEVICE || kind == COM_PTY; }
