// What zodiimp and zodiexp do alike around their conversion: take the two
// file names from the command line, open zodi.dic (current directory) and
// the input, then the output; load the CellTable into the converters'
// 1024-byte area; and at the end close everything and remove an output
// that a failed conversion left incomplete.
//
// Owns no state. Calls platform/file, common/ and stdio.
#pragma once

#include "common/dictionary_files.h"
#include "platform/file.h"

#include <cstdio>

constexpr int CONVERTER_EXIT_DONE = 0;
constexpr int CONVERTER_EXIT_FAILED = 1;
constexpr char CONVERTER_DICTIONARY[] = "zodi.dic";

// How a converter opens its output, once both inputs are open.
constexpr int OUTPUT_CREATE = 0;         // "wb": created, or emptied if it exists
constexpr int OUTPUT_DELETE_FIRST = 1;   // deleted, then created "w+b"

struct ConverterRun {
  char input[PLATFORM_PATH_CAP];
  char output[PLATFORM_PATH_CAP];
  FILE* in;
  FILE* out;
  CellDictionary dict;
};

// Takes the names (fewer than two arguments: "usage: PROGRAM input output" on
// standard error), opens the files in order and loads the dictionary. False,
// with nothing left open, on any failure; the output is touched only after
// both inputs opened, and never when it is the input file itself.
bool converter_start(int argc, char** argv, const char* program, int output_mode, ConverterRun* run);

// Closes the files and gives the exit status for the conversion's result
// code rc (a CONVERT_ code). After a failure the output is removed, except
// when keep_empty_output is set and rc says that nothing was written.
int converter_finish(ConverterRun* run, int rc, bool keep_empty_output);
