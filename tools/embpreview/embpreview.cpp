// zodiemb-preview - shows what zodiemb would emboss, before paper is spent.
//
//   zodiemb-preview [--back] [--crop] [--scale N] INPUT PREFIX
//
// INPUT is a capture of COM1 (ZODI_COM1=file:PATH), "-" for standard
// input, the terminal zodiemb's pseudo-terminal COM1 gives
// (ZODI_COM1=pty with ZODI_COM1_PTY_LINK), unix:PATH to listen for
// zodiemb (ZODI_COM1=unix:PATH), or a book: a .brf or .pef file, drawn as
// zodiemb would emboss it (dots 7 and 8 of a PEF included). Each sheet
// becomes PREFIX-NN.png, seen
// from the front as the reader feels it, or with --back from the side the
// head punched, mirrored; --crop cuts each picture below its lowest dot.
// A line per sheet tells its dots.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/embpreview/preview_book.h"
#include "tools/embpreview/preview_input.h"
#include "tools/embpreview/preview_stream.h"
#include "tools/embpreview/sheet_image.h"

namespace {

constexpr int MAX_SCALE = 8;

int usage() {
  std::fprintf(stderr,
               "usage: zodiemb-preview [--back] [--crop] [--scale N] INPUT PREFIX\n"
               "  INPUT: a capture of COM1, -, a terminal, unix:PATH, or a .brf or .pef file\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool back = false;
  bool crop = false;
  int scale = 1;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i++) {
    if (std::strcmp(argv[i], "--back") == 0) {
      back = true;
    } else if (std::strcmp(argv[i], "--crop") == 0) {
      crop = true;
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::atoi(argv[++i]);
      if (scale < 1 || scale > MAX_SCALE) return usage();
    } else {
      return usage();
    }
  }
  if (argc - i != 2) return usage();
  const char* input = argv[i];
  const char* prefix = argv[i + 1];

  PreviewStream stream;
  preview_reset(&stream);
  char error[512];
  int read = preview_is_book(input) ? preview_book_file(input, &stream, error, sizeof error)
                                     : preview_read(input, &stream, error, sizeof error);
  if (read != 0) {
    std::fprintf(stderr, "zodiemb-preview: %s\n", error);
    return 1;
  }
  preview_finish(&stream);

  SheetImage image;
  for (size_t n = 0; n < stream.sheets.size(); n++) {
    const PreviewSheet& sheet = stream.sheets[n];
    char name[64];
    std::snprintf(name, sizeof name, "-%02zu.png", n + 1);
    std::string path = std::string(prefix) + name;
    draw_sheet(&sheet, back, crop, scale, &image);
    if (write_png(path.c_str(), &image) != 0) {
      std::fprintf(stderr, "zodiemb-preview: cannot write %s\n", path.c_str());
      return 1;
    }
    if (sheet.dots.empty()) std::printf("%s: blank sheet", path.c_str());
    else std::printf("%s: %zu dots", path.c_str(), sheet.dots.size());
    std::printf("%s\n", sheet.ejected ? "" : " (not ejected)");
  }
  if (stream.sheets.empty()) std::printf("no sheets\n");
  if (stream.stray_bytes > 0) std::printf("%ld bytes the embosser would not understand\n", stream.stray_bytes);
  return 0;
}
