// preview_stream.h - the embosser as the preview models it: takes the bytes
// zodiemb sends and lays the dots out on sheets.
//
// Codes: ESC ESC "F" and two digits (form; "F00" resets, and opens or
// closes a run), ESC ESC "P" and one digit (line pitch), ESC ESC "G" (point
// mode: four-byte addresses until the sheet ends). FF ends the sheet (a
// sheet that got nothing is a blank sheet fed through). Outside point mode
// printable bytes are North American Braille ASCII cells, CR returns and LF
// moves down a line, as ".bse" documents are embossed.
//
// Coordinates are the embosser's: a across the line, b down the page, as
// the reader sees the front of the sheet.
//
// State owned: the PreviewStream record it is handed. Invariants: a
// sheet's dots all lie within 0..1023 on both axes.
// May call: the C++ standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PreviewDot {
  int a;
  int b;
};

struct PreviewSheet {
  std::vector<PreviewDot> dots;
  bool ejected;  // ended by a form feed (not cut off by the end of the stream)
};

constexpr int PREVIEW_MODE_TEXT = 0;
constexpr int PREVIEW_MODE_POINTS = 1;

struct PreviewStream {
  std::vector<PreviewSheet> sheets;  // finished sheets, in order
  PreviewSheet current;              // the sheet being embossed
  bool current_used;                 // current has had dots or text
  int mode;                          // PREVIEW_MODE_TEXT or _POINTS
  // Escape codes.
  int escapes;      // ESCs seen in a row (0-2)
  char code[4];     // letter and digits of the code being read
  int code_length;
  // Point addresses.
  uint8_t address[4];
  int address_length;
  // Text.
  int text_column;
  int text_line;
  int line_pitch;  // b between text lines
  // Runs.
  bool run_open;    // an "F00" opened a run that is not closed yet
  int runs_closed;  // runs ended by their closing "F00"
  long stray_bytes; // bytes that fit nothing above
};

void preview_reset(PreviewStream* s);

// Feeds bytes in the order they arrived.
void preview_feed(PreviewStream* s, const uint8_t* bytes, size_t n);

// The stream has ended: a sheet with something on it is kept (not ejected).
void preview_finish(PreviewStream* s);

// A cell in text mode at the current place, as a braille ASCII byte is
// embossed (wrapping after 32 cells): bits 0-5 are dots 1-6, and bits 6
// and 7, dots 7 and 8, go on the row above them, dot 8 in the first
// column and dot 7 in the second, as zodiemb's dots put them.
void preview_cell(PreviewStream* s, int cell);

// The six-dot pattern (bit k = dot k+1) of a Braille ASCII character
// (lower case as upper), or -1 for a byte that is none.
int braille_ascii_pattern(uint8_t c);
