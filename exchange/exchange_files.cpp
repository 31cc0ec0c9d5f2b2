// exchange_files.cpp - zodiconv's input, output and zodi.dic; see exchange_files.h.
#include "exchange/exchange_files.h"

#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/program_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Opens and reads the input in blocks, writes the output through a replacement file, and loads the
// cell dictionary from the program's folder. An output goes through output_begin, then any number
// of drains, then either commit or abandon. A failed write is only remembered by the drain, and
// commit turns it into the error message and gives the replacement up.
constexpr char KIT_DICTIONARY[] = "zodi.dic";

// Reads errno, so it must run before another call can change it. exchange_refuse only supplies the
// text here; its own result code is replaced.
int io_error(ExchangeNotes* notes, const char* what, const char* path) {
  exchange_refuse(notes, "%s %s: %s", what, path, std::strerror(errno));
  return EXCHANGE_IO_ERROR;
}

}  // namespace

int input_open(const char* path, InputFile* in, ExchangeNotes* notes) {
  // Only the pointer is kept, so the caller's string must outlive the record, as later error
  // messages use it.
  in->path = path;
  in->file = dos_fopen(path, "rb");
  if (in->file == nullptr) return io_error(notes, "cannot open", path);
  // An empty file and an unknown length both give size 0, so size is a hint for making room, not a
  // test for the end.
  long length = file_is_regular(path) ? file_length(in->file) : -1;
  in->size = length > 0 ? static_cast<size_t>(length) : 0;
  return EXCHANGE_OK;
}

int input_read(InputFile* in, uint8_t* buffer, size_t cap, size_t* got, ExchangeNotes* notes) {
  *got = std::fread(buffer, 1, cap, in->file);
  // A read that fails after some bytes still delivers them; the error is reported by a call that
  // gets none.
  if (*got == 0 && std::ferror(in->file) != 0) return io_error(notes, "cannot read", in->path);
  return EXCHANGE_OK;
}

void input_close(InputFile* in) {
  if (in->file != nullptr) std::fclose(in->file);
  in->file = nullptr;
}

int output_begin(const char* path, OutputFile* out, ExchangeNotes* notes) {
  out->path = path;
  out->error = 0;
  // Written beside the output and renamed over it once whole and on the
  // disk (a device or a pipe is written as it stands; a link is followed,
  // as a user naming it expects).
  if (replace_begin(path, REPLACE_THROUGH_LINK, nullptr, &out->replacement) != REPLACE_OK) {
    return io_error(notes, "cannot write", path);
  }
  return EXCHANGE_OK;
}

bool output_drain(void* target, const char* bytes, size_t n) {
  auto* out = static_cast<OutputFile*>(target);
  if (out->error != 0) return false;
  if (std::fwrite(bytes, 1, n, out->replacement.out) == n) return true;
  // Zero in error means no failure, so EIO stands in when fwrite fails without setting errno.
  out->error = errno != 0 ? errno : EIO;
  return false;
}

int output_commit(OutputFile* out, ExchangeNotes* notes) {
  if (out->error != 0) {
    // The write may have failed long before, so its saved errno is put back for io_error to
    // describe.
    errno = out->error;
    int rc = io_error(notes, "cannot write", out->path);
    replace_abandon(&out->replacement);
    return rc;
  }
  if (replace_commit(&out->replacement) != REPLACE_OK) return io_error(notes, "cannot write", out->path);
  return EXCHANGE_OK;
}

void output_abandon(OutputFile* out) { replace_abandon(&out->replacement); }

bool same_file(const char* a, const char* b) { return file_same(a, b) != 0; }

int read_kit_cell_table(CellTable* table, ExchangeNotes* notes) {
  char dir[PLATFORM_PATH_CAP];
  char name[PLATFORM_PATH_CAP + sizeof KIT_DICTIONARY];
  if (program_dir(dir, PLATFORM_PATH_CAP) != PROG_PATH_OK) {
    errno = ENAMETOOLONG;
    return io_error(notes, "cannot find", KIT_DICTIONARY);
  }
  // No separator is added, so dir has to end with one. name has room for the longest dir plus the
  // file name and its terminator.
  std::snprintf(name, sizeof name, "%s%s", dir, KIT_DICTIONARY);
  FILE* f = dos_fopen(name, "rb");
  if (f == nullptr) return io_error(notes, "cannot open the cell dictionary", name);
  static CellDictionary dict;
  int rc = read_cell_dictionary(f, CELL_DICT_AREA_EDITOR, &dict);
  std::fclose(f);
  if (rc == DICT_IO_ERROR) return io_error(notes, "cannot read the cell dictionary", name);
  *table = dict.cells;
  return EXCHANGE_OK;
}
