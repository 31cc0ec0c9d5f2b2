// zodiconv.h - zodiconv: a book from one braille file format into another.
//
//   zodiconv [options] INPUT OUTPUT
//
// The formats come from the extensions (.zdi, .brf, .pef, .txt for Unicode
// braille text, .bse) or from --from and --to (book_reader.h). The input is
// read in blocks into a Book, which the output's writer turns into bytes,
// written a block at a time beside the output and renamed over it: a
// failure leaves no part of an output behind and prints one line
// "zodiconv: ..." on standard error (status 1); what a conversion that was
// done could not keep is printed as warnings (status 0).
//
// State owned: the ConvertOptions record of a run.
// May call: every exchange/ module.
#pragma once

int zodiconv_main(int argc, char** argv);
