// Shared start and end of the converters; see converter_program.h.
#include "convert/converter_program.h"

#include "convert/binary_cell_file.h"
#include "platform/file_replace.h"

#include <cstring>

namespace {

bool copy_name(const char* arg, char* out) {
  size_t n = strlen(arg);
  if (n == 0 || n >= static_cast<size_t>(PLATFORM_PATH_CAP)) return false;
  memcpy(out, arg, n + 1);
  return true;
}

// Removes what a failed conversion wrote; a device or pipe named as the
// output is left alone.
void remove_incomplete(const char* output) {
  if (file_is_regular(output)) file_delete(output);
}

}  // namespace

bool converter_start(int argc, char** argv, const char* program, int output_mode, ConverterRun* run) {
  run->in = nullptr;
  run->out = nullptr;
  if (argc < 3) {
    fprintf(stderr, "usage: %s input output\n", program);
    return false;
  }
  if (!copy_name(argv[1], run->input) || !copy_name(argv[2], run->output)) return false;
  // Writing the output would destroy the input it is made from.
  if (file_same(run->input, run->output)) return false;
  FILE* dic = dos_fopen(CONVERTER_DICTIONARY, "rb");
  if (!dic) return false;
  run->in = dos_fopen(run->input, "rb");
  if (!run->in) {
    fclose(dic);
    return false;
  }
  // Only a regular file is deleted: a device named as the output stays.
  if (output_mode == OUTPUT_DELETE_FIRST && file_is_regular(run->output)) file_delete(run->output);
  run->out = dos_fopen(run->output, output_mode == OUTPUT_DELETE_FIRST ? "w+b" : "wb");
  // A file longer than the area is read as far as it fits; only its first
  // 256 bytes, the CellTable, matter here.
  bool loaded = run->out && read_cell_dictionary(dic, CELL_DICT_AREA_CONVERTER, &run->dict) != DICT_IO_ERROR;
  fclose(dic);
  if (loaded) return true;
  fclose(run->in);
  if (run->out) {
    fclose(run->out);
    remove_incomplete(run->output);
  }
  return false;
}

int converter_finish(ConverterRun* run, int rc, bool keep_empty_output) {
  fclose(run->in);
  if (fclose(run->out) != 0 && rc == CONVERT_OK) rc = CONVERT_WRITE_FAILED;
  if (rc == CONVERT_OK) return CONVERTER_EXIT_DONE;
  // An incomplete output is not left behind to be taken for a whole one.
  if (!(keep_empty_output && rc == CONVERT_BAD_HEADER)) remove_incomplete(run->output);
  return CONVERTER_EXIT_FAILED;
}
