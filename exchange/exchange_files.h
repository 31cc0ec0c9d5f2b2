// exchange_files.h - zodiconv's files: an input read in blocks, an output
// written in blocks through platform's replacement (into a new file made
// exclusively beside it, forced to the disk with the old file's owner and
// permissions, renamed over it and the folder forced to the disk, so that a
// failure at any point leaves the old file whole and never a part of the
// new one; a link is followed, a device or pipe written as it stands), and
// the kit's zodi.dic next to the program.
//
// State owned: the InputFile and OutputFile records it is handed.
// May call: platform/file, platform/file_replace, platform/program_path,
// common/dictionary_files, exchange/exchange_notes.
#pragma once

#include "common/dictionary_files.h"
#include "exchange/exchange_notes.h"
#include "platform/file.h"
#include "platform/file_replace.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Each returns EXCHANGE_OK, or EXCHANGE_IO_ERROR with the reason (the file
// named).
struct InputFile {
  FILE* file;
  const char* path;
  size_t size;  // the length when it could be known (0 for a pipe)
};
int input_open(const char* path, InputFile* in, ExchangeNotes* notes);
// The next block into buffer: *got bytes, 0 at the end.
int input_read(InputFile* in, uint8_t* buffer, size_t cap, size_t* got, ExchangeNotes* notes);
void input_close(InputFile* in);

struct OutputFile {
  FileReplacement replacement;  // the new file beside the output, until committed
  const char* path;
  int error;                    // errno of the first write that failed
};
int output_begin(const char* path, OutputFile* out, ExchangeNotes* notes);
// A ByteSink's drain into the output (target: the OutputFile).
bool output_drain(void* out, const char* bytes, size_t n);
// Puts the new file in place.
int output_commit(OutputFile* out, ExchangeNotes* notes);
// Gives up: removes the new file; the old one stands.
void output_abandon(OutputFile* out);

// True when both names are one existing file.
bool same_file(const char* a, const char* b);

// The CellTable of zodi.dic next to the program (in the folder of
// ZODI_BASE when that is set). EXCHANGE_OK or EXCHANGE_IO_ERROR.
int read_kit_cell_table(CellTable* table, ExchangeNotes* notes);
