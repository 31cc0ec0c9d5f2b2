// The bridge's key map: a key that BrlAPI reports for the braille display
// (a BRLTTY command, or a keyboard key BRLTTY passes on) becomes the device
// key event the editor expects in a key packet (groups 0 to 4). The README's
// table lists every binding; bridge_key_bindings gives the same list to the
// tests.
//
// State owned: none.
// Invariants: an event produced always has a group of 0 to 4 and a code the
// editor's key table knows; a routing event's key number is 1 to 255.
// Calls: nothing but BrlAPI's key-code constants.
#pragma once

#include <cstdint>

#include "editor/device/device_keys.h"

// Translates one BrlAPI key code (brlapi_keyCode_t, commands mode). Braille
// keys come as BRLTTY's PASSDOTS command or, as BRLTTY usually passes them,
// as the character its text table gives the dots; text_table (256 cells,
// ISO/TR 11548-1, indexed by Latin-1 code, from BrlAPI; may be nullptr)
// turns such a character back into its dots. Returns true and fills *event
// when the key has a device meaning; false for keys the editor has no use
// for.
bool bridge_key_event(uint64_t key_code, const uint8_t* text_table, DeviceEvent* event);
constexpr int BRIDGE_TEXT_TABLE_SIZE = 256;

// The braille keys' dots as the editor reads a braille-key code: dots 1 to 8
// as ISO/TR 11548-1 (bit n-1 is dot n), plus the space bar, into a DotByte
// (the space bar is the device's space key, dot 7).
uint8_t bridge_chord_code(uint16_t dots, bool space_bar);

// One fixed binding of the key map, for the tests and the README.
struct BridgeBinding {
  uint64_t key_code;   // the BrlAPI key code
  DeviceEvent event;   // what the editor receives
  const char* name;    // BRLTTY's name for the command or key
};
extern const BridgeBinding bridge_key_bindings[];
extern const int bridge_binding_count;
