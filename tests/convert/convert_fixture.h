// A folder to run a converter in, holding a copy of the kit's zodi.dic.
#pragma once

#include "common/document_file.h"
#include "tests/convert/kit_run.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kit_test {

struct ConvertFolder {
  zodi_test::TempDir dir;
  ConvertFolder() { zodi_test::copy_file_bytes(kit_program("zodi.dic"), dir.file("zodi.dic")); }
  std::string file(const std::string& name) const { return dir.file(name); }
  RunResult run(const std::string& program, const std::vector<std::string>& args, long file_size_limit = 0) const {
    return run_in(dir.path(), kit_program(program), args, {"ZODI_CODESET=utf8"}, file_size_limit);
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const { return zodi_test::names_in(dir.path()); }
};

// The header zodiimp writes.
inline std::string import_header(int pages, int width) {
  char digits[16];
  snprintf(digits, sizeof digits, "%04d%02d14\r\n", pages, width);
  return "ZODI;-k=1;" + std::string(44, ' ') + digits;
}

// The editor's own checks of a document: header and body accepted.
inline bool editor_accepts(const std::string& path) {
  FILE* f = fopen(path.c_str(), "r+b");
  if (!f) return false;
  HeaderCheck hc;
  BodyCheck bc;
  bool ok = check_header(f, 32, 18, &hc) == DOC_OK && hc.created == 0 && check_body(f, &bc) == DOC_OK;
  fclose(f);
  return ok;
}

}  // namespace kit_test
