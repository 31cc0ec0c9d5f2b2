// zodiconv.h - zodiconv: a book from one braille file format into another.
//
//   zodiconv [options] INPUT OUTPUT
//
// The formats come from the extensions (.zdi, .brf, .pef, .txt for Unicode
// braille text, .bse) or from --from and --to. The input is read whole into
// a Book, which the output's writer turns into bytes, written beside the
// output and renamed over it: a failure leaves no part of an output behind
// and prints one line "zodiconv: ..." on standard error (status 1); what a
// conversion that was done could not keep is printed as warnings (status 0).
//
// State owned: the ConvertOptions record of a run.
// May call: every exchange/ module.
#pragma once

// The formats.
constexpr int FORMAT_NONE = 0;
constexpr int FORMAT_ZDI = 1;
constexpr int FORMAT_BRF = 2;
constexpr int FORMAT_PEF = 3;
constexpr int FORMAT_TXT = 4;
constexpr int FORMAT_BSE = 5;

// The format of a name ("zdi", "BRF", ...) or of a file name's extension,
// without regard to case; FORMAT_NONE when it names none.
int format_of_name(const char* name);
int format_of_path(const char* path);

int zodiconv_main(int argc, char** argv);
