// preview_book.h - the sheets of a book read from a BRF or PEF file, laid
// out as the embosser the preview models would emboss the book had zodiemb
// sent it as it sends a BRF: the opening codes zodiemb sends for the book's
// page length (they set the line pitch), each line's cells in text mode
// (wrapping after 32 cells) and a line end, a form feed after every page,
// and the closing code. So a BRF drawn here gives the sheets of zodiemb's
// run of it, dot for dot. A cell's dots 7 and 8 (PEF) go on the row above
// its six dots, where zodiemb embosses them: dot 8 in the first column,
// dot 7 in the second.
//
// State owned: none beyond the PreviewStream it fills.
// May call: preview_stream.h, exchange/book_reader.h (the readers),
// embosser/emboss_run.h (the opening and closing codes).
#pragma once

#include "exchange/braille_book.h"
#include "tools/embpreview/preview_stream.h"

// True when the input names a file of a format the preview reads as a book
// (by its extension: .brf, .pef).
bool preview_is_book(const char* input);

// Lays the book out on sheets (above).
void preview_book(const Book* book, PreviewStream* stream);

// Reads the book file at path and lays it out. 0, or -1 with the reason
// (the file and the place in it) in error (cap bytes).
int preview_book_file(const char* path, PreviewStream* stream, char* error, int cap);
