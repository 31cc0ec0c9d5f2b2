// exchange_files.h - zodiconv's files: an input read whole, an output
// written safely (into a new file beside it, forced to the disk, given the
// old file's permissions and renamed over it, so that a failure at any
// point leaves the old file whole and never a part of the new one), and
// the kit's zodi.dic next to the program.
//
// State owned: none.
// May call: platform/file, platform/file_replace, platform/program_path,
// common/dictionary_files, exchange/exchange_notes.
#pragma once

#include "common/dictionary_files.h"
#include "exchange/exchange_notes.h"

#include <string>

// EXCHANGE_OK, or EXCHANGE_IO_ERROR with the reason.
int read_input_file(const char* path, std::string* bytes, ExchangeNotes* notes);
int write_output_file(const char* path, const std::string& bytes, ExchangeNotes* notes);

// True when both names are one existing file.
bool same_file(const char* a, const char* b);

// The CellTable of zodi.dic next to the program (in the folder of
// ZODI_BASE when that is set). EXCHANGE_OK or EXCHANGE_IO_ERROR.
int read_kit_cell_table(CellTable* table, ExchangeNotes* notes);
