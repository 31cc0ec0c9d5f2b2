// sheet_image.cpp - drawing a sheet and writing it as a PNG.
#include "tools/embpreview/sheet_image.h"

#include <zlib.h>

#include <cstdio>
#include <string>

namespace {

constexpr uint8_t INK_RAISED = 52;
constexpr uint8_t INK_RIM = 150;
constexpr uint8_t INK_PIT = 200;
constexpr uint8_t INK_PIT_EDGE = 96;
constexpr uint8_t INK_EDGE = 180;

void set_pixel(SheetImage* image, int x, int y, uint8_t value) {
  // Dots are drawn without regard to the picture's borders; this clipping keeps a disc near the
  // edge from writing outside pixels.
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
  image->pixels[static_cast<size_t>(y) * static_cast<size_t>(image->width) + static_cast<size_t>(x)] = value;
}

// A dot of radius r pixels: a filled disc with a rim of another grey.
void draw_dot(SheetImage* image, int cx, int cy, int r, uint8_t inside, uint8_t rim) {
  for (int dy = -r; dy <= r; dy++) {
    for (int dx = -r; dx <= r; dx++) {
      // Squared distances avoid a root: with r = 3, points up to 9 are drawn and those above 4
      // form the rim.
      int d2 = dx * dx + dy * dy;
      if (d2 > r * r) continue;
      set_pixel(image, cx + dx, cy + dy, d2 > (r - 1) * (r - 1) ? rim : inside);
    }
  }
}

// Most significant byte first, as PNG wants its numbers, whatever the machine's own order.
void put_u32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) *out += static_cast<char>((v >> shift) & 0xff);
}

void put_chunk(std::string* out, const char* type, const std::string& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers type and data together, while the length before them counts the data
  // alone.
  std::string body = std::string(type, 4) + data;
  *out += body;
  put_u32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                           static_cast<uInt>(body.size()))));
}

}  // namespace

void sheet_pixel_of(const SheetImage* image, bool back, int a, int b, int* x, int* y) {
  // Seen from the back, the sheet is mirrored across its width only; b stays the same. The margin
  // is added before scaling, so it grows with the picture.
  int ux = back ? SHEET_MARGIN + SHEET_WIDTH - a : SHEET_MARGIN + a;
  *x = ux * image->scale;
  *y = (SHEET_MARGIN + b) * image->scale;
}

void draw_sheet(const PreviewSheet* sheet, bool back, bool crop, int scale, SheetImage* image) {
  int lowest = 0;
  for (const PreviewDot& d : sheet->dots) lowest = d.b > lowest ? d.b : lowest;
  // Without crop the picture still grows when a dot lies below SHEET_HEIGHT. A blank sheet with
  // crop comes down to the two margins.
  int bottom = crop || lowest > SHEET_HEIGHT ? lowest : SHEET_HEIGHT;
  image->scale = scale < 1 ? 1 : scale;
  image->width = (2 * SHEET_MARGIN + SHEET_WIDTH) * image->scale;
  image->height = (2 * SHEET_MARGIN + bottom) * image->scale;
  // Sizes and clears the pixels in one step, so one SheetImage can serve sheet after sheet. It
  // must come before any set_pixel, which checks against width and height, not the vector's size.
  image->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height), SHEET_PAPER);
  for (int x = 0; x < image->width; x++) {
    set_pixel(image, x, 0, INK_EDGE);
    set_pixel(image, x, image->height - 1, INK_EDGE);
  }
  for (int y = 0; y < image->height; y++) {
    set_pixel(image, 0, y, INK_EDGE);
    set_pixel(image, image->width - 1, y, INK_EDGE);
  }
  // Half of 5 units, rounded up: scale 1 gives 3 pixels, scale 2 gives 5, scale 8 gives 20.
  int r = (5 * image->scale + 1) / 2;  // dots of about 5 units across
  for (const PreviewDot& d : sheet->dots) {
    int x, y;
    sheet_pixel_of(image, back, d.a, d.b, &x, &y);
    if (back) draw_dot(image, x, y, r, INK_PIT, INK_PIT_EDGE);
    else draw_dot(image, x, y, r, INK_RAISED, INK_RIM);
  }
}

int write_png(const char* path, const SheetImage* image) {
  std::string raw;
  raw.reserve(static_cast<size_t>(image->height) * static_cast<size_t>(image->width + 1));
  for (int y = 0; y < image->height; y++) {
    // PNG puts a filter byte before each row, hence the width + 1 reserved above.
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(&image->pixels[static_cast<size_t>(y) * static_cast<size_t>(image->width)]),
               static_cast<size_t>(image->width));
  }
  // packed_size goes in as the room available, the worst case, and comes back as the bytes really
  // used; the resize below cuts off the rest.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK) {
    return -1;
  }
  packed.resize(packed_size);

  std::string header;
  put_u32(&header, static_cast<uint32_t>(image->width));
  put_u32(&header, static_cast<uint32_t>(image->height));
  header += static_cast<char>(8);  // bit depth
  header += static_cast<char>(0);  // greyscale
  header += std::string(3, '\0');  // compression, filter, interlace
  // The signature has no zero byte, so assigning it as a plain C string keeps all eight bytes.
  std::string file = "\x89PNG\r\n\x1a\n";
  put_chunk(&file, "IHDR", header);
  put_chunk(&file, "IDAT", packed);
  put_chunk(&file, "IEND", "");

  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return -1;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok ? 0 : -1;
}
