// What zodiimp and zodiexp do alike around their conversion: take the two
// file names from the command line, open zodi.dic (current directory) and
// the input, then start the output; load the CellTable into the converters'
// 1024-byte area; and at the end put the output in place, or say on
// standard error, in one short line, why there is none.
//
// The output is written beside its name and renamed over it only when the
// conversion is whole and on the disk (platform/file_replace): a failed or
// killed run leaves whatever was at the output name as it was, and never a
// part of a file that could be taken for a whole one. A link at the output
// name is followed, as a user naming it expects; a device or pipe is
// written directly.
//
// Owns no state. Calls platform/file, platform/file_replace, common/ and
// stdio.
#pragma once

#include "common/dictionary_files.h"
#include "platform/file.h"
#include "platform/file_replace.h"

#include <cstdio>

constexpr int CONVERTER_EXIT_DONE = 0;
constexpr int CONVERTER_EXIT_FAILED = 1;
constexpr char CONVERTER_DICTIONARY[] = "zodi.dic";

struct ConverterRun {
  const char* program;  // for messages: "zodiimp" or "zodiexp"
  char input[PLATFORM_PATH_CAP];
  char output[PLATFORM_PATH_CAP];
  FILE* in;
  FILE* out;               // the new output (output_file.out)
  FileReplacement output_file;
  CellDictionary dict;
};

// Takes the names (fewer than two arguments: "usage: PROGRAM input output" on
// standard error), opens the files in order and loads the dictionary. False,
// with nothing left open and the reason on standard error, on any failure;
// the output is started only after both inputs opened, and never when it is
// the input file itself.
bool converter_start(int argc, char** argv, const char* program, ConverterRun* run);

// Closes the files and gives the exit status for the conversion's result
// code rc (a CONVERT_ code): on success the output is put in place; after a
// failure it is dropped, and the reason is said, with the input offset
// where the conversion stopped (offset, or -1 when none applies).
int converter_finish(ConverterRun* run, int rc, long offset);
