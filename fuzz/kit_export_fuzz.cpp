// zodiexp's conversion on any document: it never crashes; what it reports
// as done is a well-formed binary cell file (records of at most 254 cells,
// then the end mark, nothing after it), which zodiimp turns back into a
// document the editor accepts.
#include "convert/cell_export.h"
#include "convert/cell_import.h"
#include "fuzz/kit_fuzz_support.h"

#include <string>

namespace {

bool well_formed(const std::string& b) {
  size_t at = 0;
  while (at < b.size()) {
    uint8_t n = static_cast<uint8_t>(b[at]);
    if (n == BINARY_END_MARK) return at + 1 == b.size();
    if (n > BINARY_LINE_MAX) return false;
    at += 1 + n;
  }
  return false;  // no end mark
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ExportTable exp;
  static ImportTable imp;
  static bool built = false;
  if (!built) {
    CellTable t = kit_fuzz::braille_ascii_table();
    build_export_table(&t, &exp);
    build_import_table(&t, &imp);
    built = true;
  }
  FILE* in = kit_fuzz::file_of(data, size);
  FILE* out = tmpfile();
  ExportResult r;
  int rc = export_cells(in, out, &exp, &r);
  if (rc == CONVERT_OK) {
    std::string bin = kit_fuzz::contents_of(out);
    if (!well_formed(bin)) abort();
    FILE* back = tmpfile();
    ImportResult ir;
    rewind(out);
    if (import_cells(out, back, &imp, &ir) != CONVERT_OK) abort();
    if (ir.lines != r.lines) abort();
    kit_fuzz::require_editor_accepts(back);
    fclose(back);
  } else if (rc < 0) {
    abort();  // files in memory do not fail
  }
  fclose(in);
  fclose(out);
  return 0;
}
