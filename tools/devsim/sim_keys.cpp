// The simulator's keyboard.
#include "tools/devsim/sim_keys.h"

#include <cstring>

#include "tools/devsim/device_wire.h"

namespace {

// Turns raw terminal bytes into simulator keys, then keys into device events. The caller takes one
// key at a time from the front of its buffer with sim_decode_key, drops the bytes used, and passes
// the key to sim_key_action. Decoding keeps no state between calls, so an unfinished sequence
// stays in the caller's buffer. What lasts from key to key, the chord and the routing number, is
// in the caller's SimKeyboard.
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CTRL_C = 0x03;
constexpr uint8_t BACKSPACE = 0x7F;
constexpr uint8_t CTRL_H = 0x08;
constexpr int ROUTING_MAX = 255;

SimKey key_of(int kind) {
  SimKey k;
  k.kind = kind;
  k.ch = 0;
  k.x = 0;
  k.y = 0;
  return k;
}

// "ESC [ number ~" forms (VT220), with an optional ";modifier".
int tilde_key(int number, int modifier) {
  switch (number) {
    case 1: case 7: return SIMKEY_HOME;
    case 2: return SIMKEY_INS;
    case 3: return modifier == 5 ? SIMKEY_CTRL_DEL : SIMKEY_DEL;
    case 4: case 8: return SIMKEY_END;
    case 5: return SIMKEY_PGUP;
    case 6: return SIMKEY_PGDN;
    case 11: return SIMKEY_F1;
    case 12: return SIMKEY_F2;
    case 13: return SIMKEY_F3;
    case 14: return SIMKEY_F4;
    default: return SIMKEY_UNKNOWN;
  }
}

// Serves both the "ESC [ letter" and "ESC O letter" forms. Modifier parameters don't reach it, so
// ESC [ 1 ; 5 A is a plain Up.
int letter_key(uint8_t c) {
  switch (c) {
    case 'A': return SIMKEY_UP;
    case 'B': return SIMKEY_DOWN;
    case 'C': return SIMKEY_RIGHT;
    case 'D': return SIMKEY_LEFT;
    case 'H': return SIMKEY_HOME;
    case 'F': return SIMKEY_END;
    case 'P': return SIMKEY_F1;
    case 'Q': return SIMKEY_F2;
    case 'R': return SIMKEY_F3;
    case 'S': return SIMKEY_F4;
    default: return SIMKEY_UNKNOWN;
  }
}

// A CSI sequence from bytes[2]: parameters (digits, ";", "<") up to the
// final byte. Returns the bytes used, 0 when incomplete.
int decode_csi(const uint8_t* b, int n, SimKey* key) {
  int params[3] = {0, 0, 0};
  int count = 0;
  bool mouse = false;
  for (int i = 2; i < n; ++i) {
    uint8_t c = b[i];
    if (c == '<' && i == 2) {
      mouse = true;
    } else if (c >= '0' && c <= '9') {
      // The bound stops a long run of digits at five, far from int overflow. Parameters after the
      // third are read but not stored.
      if (count < 3 && params[count] < 10000) params[count] = params[count] * 10 + (c - '0');
    } else if (c == ';') {
      if (count < 3) count++;
    } else if (c >= 0x40 && c <= 0x7E) {
      // SGR mouse reports end in M for a press and m for a release. The low two bits of the first
      // parameter are 0 for the left button, and values from 32 up are motion or the wheel. ESC [
      // < 0 ; 5 ; 3 M is thus a click at column 5, row 3.
      if (mouse) {
        *key = key_of((c == 'M' && (params[0] & 3) == 0 && params[0] < 32) ? SIMKEY_CLICK
                                                                           : SIMKEY_UNKNOWN);
        key->x = params[1];
        key->y = params[2];
      } else if (c == '~') {
        *key = key_of(tilde_key(params[0], params[1]));
      } else {
        *key = key_of(letter_key(c));
      }
      return i + 1;
    } else {
      *key = key_of(SIMKEY_UNKNOWN);
      // The unexpected byte is used up together with the sequence it broke.
      return i + 1;
    }
  }
  return 0;
}

DeviceEvent event_of(uint8_t group, uint8_t code, uint8_t extra) {
  return DeviceEvent{group, code, extra};
}

int send(DeviceEvent* out, uint8_t group, uint8_t code, uint8_t extra = 0) {
  *out = event_of(group, code, extra);
  return SIMACT_SEND;
}

// Space and Enter send the chord gathered, or stand for the device's own
// space (dot 7 alone) and Enter (dot 8 alone) keys.
int send_chord(SimKeyboard* kb, DeviceEvent* out, uint8_t alone) {
  // Dots are gathered in dot order but sent as a DotByte whatever layout the display uses: f then
  // d gives mask 0x03, sent as 0x06.
  uint8_t code = kb->dots ? sim_dotbyte_of(kb->dots) : alone;
  kb->dots = 0;
  return send(out, DEVICE_GROUP_BRAILLE, code);
}

int routing_key(SimKeyboard* kb, SimKey key, DeviceEvent* out) {
  if (key.kind == SIMKEY_CHAR && key.ch >= '0' && key.ch <= '9') {
    int next = kb->routing_key * 10 + (key.ch - '0');
    // A digit that would pass 255 is ignored and the number stands: typing 3, 0, 0 leaves 30.
    if (next <= ROUTING_MAX) kb->routing_key = next;
    return SIMACT_NONE;
  }
  // Any key but a digit leaves routing mode, so the state is cleared before deciding whether to
  // send. A key other than Enter or space is used up here without its usual action.
  int number = kb->routing_key;
  kb->routing = false;
  kb->routing_key = 0;
  bool ends = key.kind == SIMKEY_CHAR && (key.ch == '\r' || key.ch == '\n' || key.ch == ' ');
  if (!ends || number < 1) return SIMACT_NONE;
  return send(out, DEVICE_GROUP_ROUTING, static_cast<uint8_t>(number));
}

int char_action(SimKeyboard* kb, uint8_t c, DeviceEvent* out) {
  // Dot keys are tested first, so the letters in the switch must stay distinct from those in
  // sim_dot_key.
  int dot = sim_dot_key(c);
  if (dot) {
    kb->dots = static_cast<uint8_t>(kb->dots | (1u << (dot - 1)));
    return SIMACT_NONE;
  }
  switch (c) {
    case CTRL_C: return SIMACT_QUIT;
    case ' ': return send_chord(kb, out, DEVICE_KEY_SPACE);
    case '\r': case '\n': return send_chord(kb, out, DEVICE_KEY_ENTER);
    case BACKSPACE: case CTRL_H: kb->dots = 0; return SIMACT_NONE;
    case '\t': return send(out, DEVICE_GROUP_COMMAND, DEVICE_CMD_TAB);
    case 'x': return send(out, DEVICE_GROUP_COMMAND, DEVICE_CMD_CTRL_DEL);
    case 'e': return send(out, DEVICE_GROUP_COMMAND, DEVICE_CMD_ENTER);
    case '[': return send(out, DEVICE_GROUP_FUNCTION, 0, DEVICE_FN_PAN_LEFT);
    case ']': return send(out, DEVICE_GROUP_FUNCTION, 0, DEVICE_FN_PAN_RIGHT);
    case '/': return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_SLASH);
    case '*': return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_STAR);
    case '=': return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_ENTER);
    case 'r': kb->routing = true; kb->routing_key = 0; return SIMACT_NONE;
    default: return SIMACT_NONE;
  }
}

}  // namespace

int sim_dot_key(uint8_t ch) {
  static const char keys[] = "fdsjkla;";
  // strchr also matches the terminating NUL, so without the test for 0 a NUL byte would count as
  // dot 9.
  const char* p = ch ? std::strchr(keys, ch) : nullptr;
  return p ? static_cast<int>(p - keys) + 1 : 0;
}

// The key is set only when the result is above 0.
int sim_decode_key(const uint8_t* b, int n, bool at_pause, SimKey* key) {
  if (n <= 0) return 0;
  if (b[0] != ESC) {
    *key = key_of(SIMKEY_CHAR);
    key->ch = b[0];
    return 1;
  }
  if (n == 1) {
    if (!at_pause) return 0;
    *key = key_of(SIMKEY_ESC);
    return 1;
  }
  if (b[1] == '[' || b[1] == 'O') {
    int used = b[1] == '[' ? decode_csi(b, n, key) : (n < 3 ? 0 : 3);
    // ESC [ A also uses three bytes, but decode_csi has already set its key, hence the second
    // test.
    if (used == 3 && b[1] == 'O') *key = key_of(letter_key(b[2]));
    if (used > 0) return used;
    if (!at_pause) return 0;
    // A sequence that stays unfinished is dropped whole, so that it never
    // holds up the keys after it.
    *key = key_of(SIMKEY_UNKNOWN);
    return n;
  }
  // ESC followed by something else: the Esc key, then that byte on its own.
  *key = key_of(SIMKEY_ESC);
  // Only the ESC is used; the next call decodes the other byte.
  return 1;
}

// The event is written only when SIMACT_SEND is returned, so the caller must not read it
// otherwise.
int sim_key_action(SimKeyboard* kb, SimKey key, DeviceEvent* out) {
  if (kb->routing) {
    // Backspace must be caught before routing_key, where it would count as an ending key. A chord
    // begun before "r" is kept either way.
    if (key.kind == SIMKEY_CHAR && (key.ch == BACKSPACE || key.ch == CTRL_H)) {
      kb->routing = false;
      kb->routing_key = 0;
      return SIMACT_NONE;
    }
    return routing_key(kb, key, out);
  }
  switch (key.kind) {
    case SIMKEY_CHAR: return char_action(kb, key.ch, out);
    case SIMKEY_UP: return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_UP);
    case SIMKEY_DOWN: return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_DOWN);
    case SIMKEY_LEFT: return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_LEFT);
    case SIMKEY_RIGHT: return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_RIGHT);
    case SIMKEY_HOME: return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_HOME);
    case SIMKEY_END: return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_END);
    case SIMKEY_PGUP: return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_PGUP);
    case SIMKEY_PGDN: return send(out, DEVICE_GROUP_CURSOR, DEVICE_CUR_PGDN);
    case SIMKEY_INS: return send(out, DEVICE_GROUP_COMMAND, DEVICE_CMD_INS);
    case SIMKEY_DEL: return send(out, DEVICE_GROUP_COMMAND, DEVICE_CMD_DEL);
    case SIMKEY_CTRL_DEL: return send(out, DEVICE_GROUP_COMMAND, DEVICE_CMD_CTRL_DEL);
    case SIMKEY_ESC: return send(out, DEVICE_GROUP_COMMAND, DEVICE_CMD_ESC);
    case SIMKEY_F1: return send(out, DEVICE_GROUP_FUNCTION, 0, DEVICE_FN_HELP);
    case SIMKEY_F2: return send(out, DEVICE_GROUP_FUNCTION, 0, DEVICE_FN_EDIT);
    case SIMKEY_F3: return send(out, DEVICE_GROUP_FUNCTION, 0, DEVICE_FN_INPUT);
    case SIMKEY_F4: return send(out, DEVICE_GROUP_FUNCTION, 0, DEVICE_FN_SEARCH);
    default: return SIMACT_NONE;  // clicks are routed by the caller, who knows the layout
  }
}
