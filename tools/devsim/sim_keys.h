// The simulator's keyboard: terminal input bytes decoded into keys, and the
// keys mapped onto the braille device's keys. Braille keys are typed one
// after another and sent together as one chord, as the device's keys would
// be pressed at once.
//
// Key map (also printed by the simulator):
//   f d s j k l a ;   dots 1 2 3 4 5 6 7 8, gathered into a chord
//   space             sends the chord; with none gathered, the space key (dot 7)
//   Enter             sends the chord; with none gathered, the Enter key (dot 8)
//   Backspace         forgets the chord being gathered (or the routing number)
//   F1 F2 F3 F4       help, edit screen, cell entry, search (function keys)
//   [ ]               pan left, pan right
//   Esc Tab Del Ins   command keys: end, Tab, Del, Ins;  x  Ctrl+Del;  e  Enter
//   arrows Home End PgUp PgDn  cursor keys;  / *  and  =  (cursor-pad Enter)
//   r NUMBER Enter    routing key NUMBER; a mouse click on a cell routes to it
//   Ctrl+C            leaves the simulator
//
// State owned: none; the caller owns the SimKeyboard.
// Calls: nothing but the standard library.
#pragma once

#include <cstdint>

#include "editor/device/device_keys.h"

// Keys of the terminal the simulator runs in.
enum : int {
  SIMKEY_NONE = 0,
  SIMKEY_CHAR,       // a printable character or control code in ch
  SIMKEY_UP, SIMKEY_DOWN, SIMKEY_LEFT, SIMKEY_RIGHT,
  SIMKEY_HOME, SIMKEY_END, SIMKEY_PGUP, SIMKEY_PGDN,
  SIMKEY_INS, SIMKEY_DEL, SIMKEY_CTRL_DEL,
  SIMKEY_F1, SIMKEY_F2, SIMKEY_F3, SIMKEY_F4,
  SIMKEY_ESC,
  SIMKEY_CLICK,      // mouse button press at column x, row y (both from 1)
  SIMKEY_UNKNOWN,    // a sequence the simulator does not use
};

struct SimKey {
  int kind;     // SIMKEY_*
  uint8_t ch;   // for SIMKEY_CHAR
  int x, y;     // for SIMKEY_CLICK
};

// Decodes one key from the start of bytes. Returns the bytes it used, or 0
// when the bytes are the start of a longer sequence (read more). When no
// more bytes have come for a while, pass at_pause true: a lone ESC is then
// the Esc key and an unfinished sequence is dropped whole.
int sim_decode_key(const uint8_t* bytes, int count, bool at_pause, SimKey* key);

// The chord and routing number being typed.
struct SimKeyboard {
  uint8_t dots;       // dots gathered, bit n-1 is dot n
  bool routing;       // "r" typed: digits make a routing key number
  int routing_key;    // the number typed so far
};

// What a key asks of the simulator.
enum : int {
  SIMACT_NONE = 0,    // nothing to send (a dot gathered, a digit typed, ...)
  SIMACT_SEND,        // send *event to the editor
  SIMACT_QUIT,        // leave the simulator
};

// Applies one key to the keyboard state; on SIMACT_SEND *event holds the
// device's key event.
int sim_key_action(SimKeyboard* keyboard, SimKey key, DeviceEvent* event);

// Which braille dot (1 to 8) a character types, 0 for none.
int sim_dot_key(uint8_t ch);
