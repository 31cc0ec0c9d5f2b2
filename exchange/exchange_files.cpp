// exchange_files.cpp - zodiconv's input, output and zodi.dic; see exchange_files.h.
#include "exchange/exchange_files.h"

#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/program_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t READ_CHUNK = 1 << 20;
constexpr char KIT_DICTIONARY[] = "zodi.dic";

int io_error(ExchangeNotes* notes, const char* what, const char* path) {
  exchange_refuse(notes, "%s %s: %s", what, path, std::strerror(errno));
  return EXCHANGE_IO_ERROR;
}

// Writes every byte to the open file; false on a short write.
bool write_all(FILE* f, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

int read_input_file(const char* path, std::string* bytes, ExchangeNotes* notes) {
  FILE* f = dos_fopen(path, "rb");
  if (f == nullptr) return io_error(notes, "cannot open", path);
  long length = file_length(f);
  bytes->clear();
  if (length > 0) bytes->reserve(static_cast<size_t>(length) + 1);
  size_t have = 0;
  for (;;) {
    size_t want = length > 0 && have < static_cast<size_t>(length) ? static_cast<size_t>(length) - have : READ_CHUNK;
    bytes->resize(have + want);
    size_t got = std::fread(bytes->data() + have, 1, want, f);
    have += got;
    if (got < want) break;
  }
  bytes->resize(have);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return failed ? io_error(notes, "cannot read", path) : EXCHANGE_OK;
}

int write_output_file(const char* path, const std::string& bytes, ExchangeNotes* notes) {
  // Written beside the output and renamed over it once whole and on the
  // disk (a device or a pipe is written as it stands; a link is followed,
  // as a user naming it expects).
  FileReplacement r;
  if (replace_begin(path, REPLACE_THROUGH_LINK, nullptr, &r) != REPLACE_OK) {
    return io_error(notes, "cannot write", path);
  }
  if (!write_all(r.out, bytes)) {
    int rc = io_error(notes, "cannot write", path);
    replace_abandon(&r);
    return rc;
  }
  if (replace_commit(&r) != REPLACE_OK) return io_error(notes, "cannot write", path);
  return EXCHANGE_OK;
}

bool same_file(const char* a, const char* b) { return file_same(a, b) != 0; }

int read_kit_cell_table(CellTable* table, ExchangeNotes* notes) {
  char dir[PLATFORM_PATH_CAP];
  char name[PLATFORM_PATH_CAP + sizeof KIT_DICTIONARY];
  if (program_dir(dir, PLATFORM_PATH_CAP) != PROG_PATH_OK) {
    errno = ENAMETOOLONG;
    return io_error(notes, "cannot find", KIT_DICTIONARY);
  }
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
