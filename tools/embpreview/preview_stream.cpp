// preview_stream.cpp - the embosser model of the preview.
#include "tools/embpreview/preview_stream.h"

#include <cstring>

namespace {

constexpr uint8_t ESC = 0x1b;
constexpr uint8_t CR = 0x0d;
constexpr uint8_t LF = 0x0a;
constexpr uint8_t FF = 0x0c;
constexpr int CELL_PITCH = 15;
constexpr int COLUMN_OFFSET = 6;
constexpr int ROW_OFFSETS[4] = {0, 7, 13, 19};
constexpr int PITCH_DEFAULT = 40;  // 18 lines a sheet
constexpr int PITCH_P6 = 30;       // 24 lines
constexpr int PITCH_F07 = 20;      // 35 lines
constexpr int TEXT_COLUMNS = 32;   // a text line wraps after 32 cells

// Braille ASCII in the order of the six-dot patterns 0 to 63.
constexpr char BRAILLE_ASCII[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

// Text place, mode and partial address start afresh with each sheet, so point mode needs a new "G"
// after every sheet end. The line pitch and the open run are left alone and carry over to the next
// sheet.
void end_sheet(PreviewStream* s, bool ejected) {
  s->current.ejected = ejected;
  s->sheets.push_back(s->current);
  s->current = PreviewSheet{};
  s->current_used = false;
  s->text_column = 0;
  s->text_line = 0;
  s->mode = PREVIEW_MODE_TEXT;
  s->address_length = 0;
}

void add_dot(PreviewStream* s, int a, int b) {
  s->current.dots.push_back(PreviewDot{a, b});
  s->current_used = true;
}

void run_code(PreviewStream* s) {
  const char* c = s->code;
  if (std::strcmp(c, "G") == 0) {
    s->mode = PREVIEW_MODE_POINTS;
    s->address_length = 0;
    // The code alone marks the sheet as used, so a sheet that entered point mode but got no dots
    // is still kept at the end.
    s->current_used = true;
  } else if (std::strcmp(c, "F00") == 0) {
    // The same code opens and closes a run, told apart only by run_open. On closing, a sheet
    // without its form feed is kept as not ejected, and runs_closed goes up, which is what a
    // reader of a live line watches to know when to stop.
    if (s->run_open) {
      if (s->current_used) end_sheet(s, false);
      s->runs_closed++;
    }
    s->run_open = !s->run_open;
    s->mode = PREVIEW_MODE_TEXT;
    s->line_pitch = PITCH_DEFAULT;
  } else if (std::strcmp(c, "F14") == 0) {
    s->line_pitch = PITCH_DEFAULT;
  } else if (std::strcmp(c, "F07") == 0) {
    s->line_pitch = PITCH_F07;
  } else if (std::strcmp(c, "P6") == 0) {
    s->line_pitch = PITCH_P6;
  } else {
    // Counts the two ESCs as well: an unknown "F" code adds 5, an unknown single letter 3.
    s->stray_bytes += 2 + s->code_length;
  }
}

// A byte of a code after ESC ESC; true while the code goes on.
void code_byte(PreviewStream* s, uint8_t c) {
  s->code[s->code_length++] = static_cast<char>(c);
  s->code[s->code_length] = 0;
  char letter = s->code[0];
  // The first letter fixes the length, at most three characters, so code[4] has room for the
  // terminating zero. Any letter but F and P is complete at once.
  int wanted = letter == 'F' ? 3 : letter == 'P' ? 2 : 1;
  if (s->code_length < wanted) return;
  run_code(s);
  s->escapes = 0;
  s->code_length = 0;
}

// The byte classes of a four-byte point address, in order.
bool fits_address(int index, uint8_t c) {
  switch (index) {
    case 0:
    case 2: return c >= 0x20 && c <= 0x3f;
    case 1: return c >= 0x60 && c <= 0x7f;
    default: return c >= 0x40 && c <= 0x5f;
  }
}

void point_byte(PreviewStream* s, uint8_t c) {
  if (c == CR || c == LF) return;
  if (!fits_address(s->address_length, c)) {
    // A byte out of class drops the partial address, then gets a second chance as the start of a
    // new one: 0x25 at index 1 is kept as a first byte, while 0x45 there is skipped.
    s->stray_bytes++;
    s->address_length = 0;
    if (!fits_address(0, c)) return;
  }
  s->address[s->address_length++] = c;
  if (s->address_length < 4) return;
  // Each coordinate is two base-32 digits, high one first: 0x21 0x65 gives 1 * 32 + 5 = 37, and
  // the largest value is 31 * 32 + 31 = 1023.
  int a = (s->address[0] - 0x20) * 32 + (s->address[1] - 0x60);
  int b = (s->address[2] - 0x20) * 32 + (s->address[3] - 0x40);
  add_dot(s, a, b);
  s->address_length = 0;
}

void text_byte(PreviewStream* s, uint8_t c) {
  if (c == CR) {
    s->text_column = 0;
  } else if (c == LF) {
    s->text_line++;
    s->current_used = true;
  } else {
    int pattern = braille_ascii_pattern(c);
    if (pattern >= 0) preview_cell(s, pattern);
    else s->stray_bytes++;
  }
}

}  // namespace

int braille_ascii_pattern(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  // Also keeps out 0, for which strchr would find the string's terminator and give 64.
  if (c < 0x20 || c > 0x5f) return -1;
  const char* at = std::strchr(BRAILLE_ASCII, static_cast<char>(c));
  return at == nullptr ? -1 : static_cast<int>(at - BRAILLE_ASCII);
}

void preview_cell(PreviewStream* s, int cell) {
  // The wrap waits for the 33rd cell, so a full line of 32 followed by CR LF moves down one line,
  // not two.
  if (s->text_column >= TEXT_COLUMNS) {
    s->text_column = 0;
    s->text_line++;
  }
  int a = CELL_PITCH * s->text_column;
  int b0 = s->line_pitch * s->text_line;
  // Dots 1-3 down the left column, 4-6 down the right, below the row of
  // dots 8 (left) and 7 (right), as in point mode.
  for (int dot = 0; dot < 8; dot++) {
    if ((cell & (1 << dot)) == 0) continue;
    bool left = dot < 3 || dot == 7;
    int x = a + (left ? 0 : COLUMN_OFFSET);
    int y = b0 + (dot < 6 ? ROW_OFFSETS[1 + dot % 3] : ROW_OFFSETS[0]);
    // Only b needs the check, as a is at most 31 * 15 + 6 = 471. Dots too far down are dropped,
    // but the cell still takes its column.
    if (y <= 1023) add_dot(s, x, y);
  }
  s->current_used = true;
  s->text_column++;
}

void preview_reset(PreviewStream* s) {
  *s = PreviewStream{};
  // A pitch of zero would put all text lines on top of each other.
  s->line_pitch = PITCH_DEFAULT;
}

void preview_feed(PreviewStream* s, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; i++) {
    uint8_t c = bytes[i];
    // This test must come first: once two ESCs are in, the next bytes belong to the code, even an
    // ESC or FF. After a lone ESC an FF is stray too and ends no sheet.
    if (s->escapes == 2) {
      code_byte(s, c);
    } else if (c == ESC) {
      s->escapes++;
    } else if (s->escapes == 1) {
      s->stray_bytes += 2;  // a lone ESC and what followed
      s->escapes = 0;
    } else if (c == FF) {
      end_sheet(s, true);
    } else if (s->mode == PREVIEW_MODE_POINTS) {
      point_byte(s, c);
    } else {
      text_byte(s, c);
    }
  }
}

void preview_finish(PreviewStream* s) {
  // After a form feed nothing is marked as used, so a stream that ends there gains no extra sheet.
  if (s->current_used) end_sheet(s, false);
}
