// sheet_image.h - draws a sheet of embossed dots as a grey picture and
// writes it as a PNG file (8-bit greyscale, zlib-compressed rows).
//
// The front view is what the reader touches: a grows to the right, b down
// the sheet, raised dots dark with a light rim. The back view is the side
// the head punched from, mirrored left to right, dots as pits.
//
// State owned: none beyond the SheetImage it fills.
// May call: preview_stream.h, zlib, the C library.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/embpreview/preview_stream.h"

constexpr int SHEET_MARGIN = 24;   // units of paper around the dot area
constexpr int SHEET_WIDTH = 480;   // 32 cells of 15 units
constexpr int SHEET_HEIGHT = 780;  // room for 14 lines of 54 units
constexpr uint8_t SHEET_PAPER = 246;

struct SheetImage {
  int width;
  int height;
  int scale;  // pixels per unit
  std::vector<uint8_t> pixels;  // width * height, row by row
};

// The pixel at the centre of dot (a, b) in the given view.
void sheet_pixel_of(const SheetImage* image, bool back, int a, int b, int* x, int* y);

// Draws the whole sheet (grown to hold a dot below its usual height), or
// with crop only down to its lowest dot (and the margin below it).
void draw_sheet(const PreviewSheet* sheet, bool back, bool crop, int scale, SheetImage* image);

// 0 on success, -1 when the file cannot be written.
int write_png(const char* path, const SheetImage* image);
