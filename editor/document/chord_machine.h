// The chord machine of cell entry: turns dot keys from the PC keyboard (one
// after another, finished by "." or by the chord time-out), or a chord from
// the braille device, into one cell, through the key dictionary and the
// CellTable; a space, Enter or Ctrl+J that finishes a chord is handed on as
// the break it stands for.
//
// State owned here (reset by reset_chord_machine): chord_dots, pending_dots,
// last_chord, entered_cell, pending_break; only pending_dots and last_chord
// carry over between two calls of read_cell.
// Invariants: entered_cell.code[0] is 0 or a cell's first character;
// pending_break is 0, a space, CHAR_CR or CHAR_LF.
// Calls: the shared editor state (ProgramMode, ext_key, the dictionaries),
// configuration (chord_timeout), keyboard (get_key, key_waiting), the device
// keys (device_read_key, apply_device_key, device_chord), the document format
// (cell_from_dots) and the edit screens' helpers.
#pragma once

#include <cstdint>

// A cell as the chord machine hands it on: its CellCode (code[0] is 0 when
// the chord gave no cell) and its two-byte display form.
struct TypedCell {
  char code[3];
  char form[3];
};

// The last chord turned into a cell, kept for "." and as a one-entry cache.
struct LastChord {
  uint8_t dots;   // 0 while no chord was typed
  TypedCell cell;
};

extern uint8_t chord_dots;     // DotByte of the chord being built
extern uint8_t pending_dots;   // dots waiting to start or join a chord
extern LastChord last_chord;
extern TypedCell entered_cell; // the cell read_cell produced, code[0] 0 if none
extern uint8_t pending_break;  // space, CR or LF still to put into the line

void reset_chord_machine();

// The key dictionary: a dot key sets pending_dots and gives "0"; a key that
// stands for another character gives it; other keys come back unchanged.
uint8_t map_key(uint8_t key);

// Reads one chord or command: returns the command character (or 0), leaves
// entered_cell and pending_break set.
uint8_t read_cell();

// Head start of the chord timer for a chord of these dots.
int32_t chord_start(uint8_t dots);
