// The bridge's key map.
#include "tools/brlbridge/bridge_keys.h"

#include <brlapi.h>

namespace {

constexpr uint64_t CMD = BRLAPI_KEY_TYPE_CMD;
constexpr uint64_t SHIFT = BRLAPI_KEY_FLG_SHIFT;
constexpr uint64_t CONTROL = BRLAPI_KEY_FLG_CONTROL;
constexpr int ROUTING_KEY_MAX = 255;  // the key number travels in one byte

constexpr uint32_t UNICODE_BRAILLE = 0x2800;  // U+2800 + ISO/TR 11548-1 dots

// The Unicode code point of a character key, or -1 for other keys. BrlAPI
// reports Latin-1 characters by their code and others with its Unicode flag.
long character_of(uint64_t keysym) {
  if (keysym & BRLAPI_KEY_SYM_UNICODE) return static_cast<long>(keysym & 0xFFFFFFu);
  if (keysym >= 0x20 && keysym < 0x100 && keysym != 0x7F) return static_cast<long>(keysym);
  return -1;
}

// A braille-key chord that BRLTTY passes as a character of its text table:
// back to the dots through the same table (or directly, for a Unicode
// braille pattern). The blank cell is the space bar.
bool chord_of_character(long ch, const uint8_t* text_table, DeviceEvent* event) {
  uint8_t dots;
  if (ch >= UNICODE_BRAILLE && ch < UNICODE_BRAILLE + 0x100) {
    dots = static_cast<uint8_t>(ch - UNICODE_BRAILLE);
  } else if (ch >= 0x20 && ch < 0x100 && text_table != nullptr) {
    dots = text_table[ch];
  } else {
    return false;
  }
  *event = DeviceEvent{DEVICE_GROUP_BRAILLE, dots ? bridge_chord_code(dots, false) : DEVICE_KEY_SPACE, 0};
  return true;
}

DeviceEvent function_key(uint8_t extra) { return DeviceEvent{DEVICE_GROUP_FUNCTION, 0, extra}; }
DeviceEvent command_key(uint8_t code) { return DeviceEvent{DEVICE_GROUP_COMMAND, code, 0}; }
DeviceEvent cursor_key(uint8_t code) { return DeviceEvent{DEVICE_GROUP_CURSOR, code, 0}; }

}  // namespace

const BridgeBinding bridge_key_bindings[] = {
    // Function keys: help, edit screen, cell entry, search; panning.
    {CMD | BRLAPI_KEY_CMD_HELP, function_key(DEVICE_FN_HELP), "HELP"},
    {BRLAPI_KEY_SYM_FUNCTION + 0, function_key(DEVICE_FN_HELP), "KEY_FUNCTION+0 (F1)"},
    {BRLAPI_KEY_SYM_FUNCTION + 1, function_key(DEVICE_FN_EDIT), "KEY_FUNCTION+1 (F2)"},
    {BRLAPI_KEY_SYM_FUNCTION + 2, function_key(DEVICE_FN_INPUT), "KEY_FUNCTION+2 (F3)"},
    {BRLAPI_KEY_SYM_FUNCTION + 3, function_key(DEVICE_FN_SEARCH), "KEY_FUNCTION+3 (F4)"},
    {CMD | BRLAPI_KEY_CMD_FWINLT, function_key(DEVICE_FN_PAN_LEFT), "FWINLT"},
    {CMD | BRLAPI_KEY_CMD_FWINRT, function_key(DEVICE_FN_PAN_RIGHT), "FWINRT"},
    {CMD | BRLAPI_KEY_CMD_FWINLTSKIP, function_key(DEVICE_FN_PAN_LEFT2), "FWINLTSKIP"},
    {CMD | BRLAPI_KEY_CMD_FWINRTSKIP, function_key(DEVICE_FN_PAN_RIGHT2), "FWINRTSKIP"},
    // Command keys.
    {BRLAPI_KEY_SYM_ESCAPE, command_key(DEVICE_CMD_ESC), "KEY_ESCAPE"},
    {BRLAPI_KEY_SYM_TAB, command_key(DEVICE_CMD_TAB), "KEY_TAB"},
    {BRLAPI_KEY_SYM_DELETE, command_key(DEVICE_CMD_DEL), "KEY_DELETE"},
    {BRLAPI_KEY_SYM_DELETE | SHIFT, command_key(DEVICE_CMD_DEL2), "Shift+KEY_DELETE"},
    {BRLAPI_KEY_SYM_DELETE | CONTROL, command_key(DEVICE_CMD_CTRL_DEL), "Control+KEY_DELETE"},
    {BRLAPI_KEY_SYM_INSERT, command_key(DEVICE_CMD_INS), "KEY_INSERT"},
    {BRLAPI_KEY_SYM_LINEFEED, command_key(DEVICE_CMD_ENTER), "KEY_ENTER"},
    // Cursor keys: BRLTTY's line and character movements, or the keyboard's.
    {CMD | BRLAPI_KEY_CMD_LNUP, cursor_key(DEVICE_CUR_UP), "LNUP"},
    {BRLAPI_KEY_SYM_UP, cursor_key(DEVICE_CUR_UP), "KEY_CURSOR_UP"},
    {CMD | BRLAPI_KEY_CMD_LNDN, cursor_key(DEVICE_CUR_DOWN), "LNDN"},
    {BRLAPI_KEY_SYM_DOWN, cursor_key(DEVICE_CUR_DOWN), "KEY_CURSOR_DOWN"},
    {CMD | BRLAPI_KEY_CMD_CHRLT, cursor_key(DEVICE_CUR_LEFT), "CHRLT"},
    {BRLAPI_KEY_SYM_LEFT, cursor_key(DEVICE_CUR_LEFT), "KEY_CURSOR_LEFT"},
    {CMD | BRLAPI_KEY_CMD_CHRRT, cursor_key(DEVICE_CUR_RIGHT), "CHRRT"},
    {BRLAPI_KEY_SYM_RIGHT, cursor_key(DEVICE_CUR_RIGHT), "KEY_CURSOR_RIGHT"},
    {CMD | BRLAPI_KEY_CMD_LNBEG, cursor_key(DEVICE_CUR_HOME), "LNBEG"},
    {BRLAPI_KEY_SYM_HOME, cursor_key(DEVICE_CUR_HOME), "KEY_HOME"},
    {CMD | BRLAPI_KEY_CMD_LNEND, cursor_key(DEVICE_CUR_END), "LNEND"},
    {BRLAPI_KEY_SYM_END, cursor_key(DEVICE_CUR_END), "KEY_END"},
    {CMD | BRLAPI_KEY_CMD_TOP, cursor_key(DEVICE_CUR_PGUP), "TOP"},
    {BRLAPI_KEY_SYM_PAGE_UP, cursor_key(DEVICE_CUR_PGUP), "KEY_PAGE_UP"},
    {CMD | BRLAPI_KEY_CMD_BOT, cursor_key(DEVICE_CUR_PGDN), "BOT"},
    {BRLAPI_KEY_SYM_PAGE_DOWN, cursor_key(DEVICE_CUR_PGDN), "KEY_PAGE_DOWN"},
    {CMD | BRLAPI_KEY_CMD_INFO, cursor_key(DEVICE_CUR_SLASH), "INFO"},
    {CMD | BRLAPI_KEY_CMD_SAY_LINE, cursor_key(DEVICE_CUR_STAR), "SAY_LINE"},
    {BRLAPI_KEY_SYM_LINEFEED | SHIFT, cursor_key(DEVICE_CUR_ENTER), "Shift+KEY_ENTER"},
};
const int bridge_binding_count = static_cast<int>(sizeof bridge_key_bindings / sizeof bridge_key_bindings[0]);

uint8_t bridge_chord_code(uint16_t dots, bool space_bar) {
  // DotByte: bit 0 dot 7, bits 1-3 dots 1-3, bit 4 dot 8, bits 5-7 dots 4-6.
  static const uint8_t DOT_BIT[8] = {1, 2, 3, 5, 6, 7, 0, 4};
  uint8_t code = space_bar ? DEVICE_KEY_SPACE : 0;
  for (int dot = 0; dot < 8; ++dot)
    if (dots & (1u << dot)) code = static_cast<uint8_t>(code | (1u << DOT_BIT[dot]));
  return code;
}

bool bridge_key_event(uint64_t key_code, const uint8_t* text_table, DeviceEvent* event) {
  uint64_t code = key_code & BRLAPI_KEY_CODE_MASK;
  uint64_t match;
  if ((key_code & BRLAPI_KEY_TYPE_MASK) == CMD) {
    uint64_t block = code & BRLAPI_KEY_CMD_BLK_MASK;
    uint64_t arg = code & BRLAPI_KEY_CMD_ARG_MASK;
    if (block == BRLAPI_KEY_CMD_ROUTE) {
      if (arg + 1 > ROUTING_KEY_MAX) return false;
      *event = DeviceEvent{DEVICE_GROUP_ROUTING, static_cast<uint8_t>(arg + 1), 0};
      return true;
    }
    if (block == BRLAPI_KEY_CMD_PASSDOTS) {
      uint8_t chord = bridge_chord_code(static_cast<uint16_t>(arg & 0xFF), (arg & BRLAPI_DOTC) != 0);
      if (chord == 0) return false;
      *event = DeviceEvent{DEVICE_GROUP_BRAILLE, chord, 0};
      return true;
    }
    // Toggle and motion flags of a command do not change its meaning here.
    match = CMD | code;
  } else {
    long ch = character_of(code);
    if (ch >= 0) return chord_of_character(ch, text_table, event);
    match = code | (key_code & (SHIFT | CONTROL));
  }
  for (int i = 0; i < bridge_binding_count; ++i) {
    if (bridge_key_bindings[i].key_code != match) continue;
    *event = bridge_key_bindings[i].event;
    return true;
  }
  return false;
}
