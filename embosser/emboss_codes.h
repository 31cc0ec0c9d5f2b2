// emboss_codes.h - what zodiemb says to the embosser: control codes, page
// ends, the point-address encoding and the geometry of the two dot formats.
//
// The embosser takes control codes that begin with two ESCs, ends a sheet at
// CR LF FF, and punches one dot per four-byte point address (the encoding of
// the Tektronix 4010 graphics protocol: high and low five bits of the
// across-the-line coordinate a, then of the down-the-page coordinate b).
//
// Seen from the front of the sheet, the side the reader touches, a grows to
// the right and b grows down the page. The head punches from the back, so on
// the embosser's side of the sheet a grows to the left.
//
// No state; constants only. Used by the embosser modules and the preview.
#pragma once

#include <cstdint>

// Control codes, each sent as it stands.
constexpr char EMB_CODE_RESET[] = "\x1b\x1b" "F00";   // first and last of a run
constexpr char EMB_CODE_FORM_14[] = "\x1b\x1b" "F14";  // 14 lines a page
constexpr char EMB_CODE_PITCH_6[] = "\x1b\x1b" "P6";   // 24 lines a page (.bse)
constexpr char EMB_CODE_FORM_07[] = "\x1b\x1b" "F07";  // 35 lines a page (.bse)
constexpr char EMB_CODE_GRAPHICS[] = "\x1b\x1b" "G";   // a page of dots begins
constexpr char EMB_PAGE_END[] = "\r\n\f";              // eject the sheet

constexpr uint8_t EMB_ESC = 0x1b;

// Point address: four bytes, each carrying five bits of a coordinate.
constexpr int EMB_ADDR_BYTES = 4;
constexpr uint8_t EMB_ADDR_HI_A = 0x20;  // + a / 32
constexpr uint8_t EMB_ADDR_LO_A = 0x60;  // + a % 32
constexpr uint8_t EMB_ADDR_HI_B = 0x20;  // + b / 32
constexpr uint8_t EMB_ADDR_LO_B = 0x40;  // + b % 32
constexpr int EMB_ADDR_UNIT = 32;
constexpr int EMB_ADDR_MAX = 1023;       // largest coordinate five+five bits hold

// Cell geometry in address units. A cell's first column is bits 7-4 of its
// dot byte, the second column bits 3-0; within a column the bits run over
// the rows from top to bottom.
constexpr int EMB_CELL_PITCH = 15;       // a of cell i is 15 * i
constexpr int EMB_COLUMN_OFFSET = 6;     // second column
constexpr int EMB_ROW_OFFSETS[4] = {0, 7, 13, 19};
constexpr int EMB_PITCH_3214 = 54;       // line pitch, 14 lines a page
constexpr int EMB_PITCH_3218 = 40;       // line pitch, 18 lines a page
constexpr int EMB_ODD_PAGE_SHIFT = 6;    // 3214: odd pages sit 6 units higher

// Format codes: cells per line times 100 plus lines per page.
constexpr int EMB_FORMAT_3214 = 3214;
constexpr int EMB_FORMAT_3218 = 3218;
constexpr int EMB_FORMAT_3222 = 3222;
constexpr int EMB_FORMAT_3224 = 3224;
constexpr int EMB_FORMAT_3235 = 3235;
