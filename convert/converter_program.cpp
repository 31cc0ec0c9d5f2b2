// Shared start and end of the converters; see converter_program.h.
#include "convert/converter_program.h"

#include "convert/binary_cell_file.h"

#include <cerrno>
#include <cstring>

namespace {

// A name of exactly PLATFORM_PATH_CAP bytes is refused too, since the terminating zero needs a
// place. Empty and overlong names both give false; the caller tells them apart.
bool copy_name(const char* arg, char* out) {
  size_t n = strlen(arg);
  if (n == 0 || n >= static_cast<size_t>(PLATFORM_PATH_CAP)) return false;
  memcpy(out, arg, n + 1);
  return true;
}

// "program: text: reason" on standard error.
void say(const ConverterRun* run, const char* text, const char* name, int error) {
  if (name) {
    fprintf(stderr, "%s: %s %s: %s\n", run->program, text, name, strerror(error));
  } else {
    fprintf(stderr, "%s: %s\n", run->program, text);
  }
}

// offset matters only for an unknown cell or a long line, error only for reading and writing.
void say_failure(const ConverterRun* run, int rc, long offset, int error) {
  const char* in = run->input;
  switch (rc) {
    case CONVERT_BAD_HEADER:
      fprintf(stderr, "%s: %s is not a document: its first line is not 64 bytes\n", run->program, in);
      break;
    case CONVERT_UNKNOWN_CELL:
      fprintf(stderr, "%s: %s: the cell at offset %ld has no entry in %s\n", run->program, in, offset,
              CONVERTER_DICTIONARY);
      break;
    case CONVERT_LINE_TOO_LONG:
      fprintf(stderr, "%s: %s: the line at offset %ld has more than %d cells\n", run->program, in, offset,
              BINARY_LINE_MAX);
      break;
    case CONVERT_READ_FAILED:
      say(run, "cannot read", in, error);
      break;
    // Takes CONVERT_WRITE_FAILED, including the one converter_finish sets when the output cannot
    // be put in place.
    default:
      say(run, "cannot write", run->output, error);
      break;
  }
}

}  // namespace

// Each failure closes what was opened before it. The output is begun last, so no later step can
// fail and leave a replacement to abandon.
bool converter_start(int argc, char** argv, const char* program, ConverterRun* run) {
  run->program = program;
  run->in = nullptr;
  run->out = nullptr;
  if (argc < 3) {
    fprintf(stderr, "usage: %s input output\n", program);
    return false;
  }
  if (!copy_name(argv[1], run->input) || !copy_name(argv[2], run->output)) {
    // If both names have a first byte, the refusal can only be about length. When one is empty and
    // the other too long, the empty one is reported.
    say(run, argv[1][0] && argv[2][0] ? "a file name is too long" : "a file name is empty", nullptr, 0);
    return false;
  }
  // Writing the output would destroy the input it is made from.
  if (file_same(run->input, run->output)) {
    fprintf(stderr, "%s: the output %s is the input file itself\n", program, run->output);
    return false;
  }
  FILE* dic = dos_fopen(CONVERTER_DICTIONARY, "rb");
  if (!dic) {
    say(run, "cannot open", "zodi.dic (in the current folder)", errno);
    return false;
  }
  run->in = dos_fopen(run->input, "rb");
  if (!run->in) {
    // Reported before dic is closed, because fclose may change errno.
    say(run, "cannot open", run->input, errno);
    fclose(dic);
    return false;
  }
  // A file longer than the area is read as far as it fits; only its first
  // 256 bytes, the CellTable, matter here.
  if (read_cell_dictionary(dic, CELL_DICT_AREA_CONVERTER, &run->dict) == DICT_IO_ERROR) {
    say(run, "cannot read", CONVERTER_DICTIONARY, errno);
    fclose(dic);
    fclose(run->in);
    return false;
  }
  // The table is in run->dict by now, so the conversion no longer needs the dictionary file.
  fclose(dic);
  if (replace_begin(run->output, REPLACE_THROUGH_LINK, nullptr, &run->output_file) != REPLACE_OK) {
    say(run, "cannot write", run->output, errno);
    fclose(run->in);
    return false;
  }
  // This stream belongs to output_file. converter_finish closes only the input itself and leaves
  // the output to replace_commit or replace_abandon.
  run->out = run->output_file.out;
  return true;
}

// Call it straight after the conversion: the reason for a read or write failure is taken from
// errno, which has to be saved before fclose can overwrite it.
int converter_finish(ConverterRun* run, int rc, long offset) {
  int error = errno;
  fclose(run->in);
  if (rc == CONVERT_OK) {
    if (replace_commit(&run->output_file) == REPLACE_OK) return CONVERTER_EXIT_DONE;
    // A whole conversion can still fail here, so the result becomes a write failure with the errno
    // of the commit, not the one saved above.
    error = errno;
    rc = CONVERT_WRITE_FAILED;
  } else {
    replace_abandon(&run->output_file);
  }
  say_failure(run, rc, offset, error);
  return CONVERTER_EXIT_FAILED;
}
