// zodiimp's conversion on any input, with a full table or with a table taken
// from the input itself: it never crashes, and whatever it reports as done
// is a document the editor accepts.
#include "convert/cell_import.h"
#include "fuzz/kit_fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ImportTable full;
  static bool built = false;
  if (!built) {
    CellTable t = kit_fuzz::braille_ascii_table();
    build_import_table(&t, &full);
    built = true;
  }
  ImportTable own;
  const ImportTable* table = &full;
  // An input starting with 'T' carries its own 256-byte cell table.
  if (size > CELL_TABLE_BYTES && data[0] == 'T') {
    CellDictionary d;
    parse_cell_dictionary(data + 1, CELL_TABLE_BYTES, &d);
    build_import_table(&d.cells, &own);
    table = &own;
    data += 1 + CELL_TABLE_BYTES;
    size -= 1 + CELL_TABLE_BYTES;
  }
  FILE* in = kit_fuzz::file_of(data, size);
  FILE* out = tmpfile();
  ImportResult r;
  int rc = import_cells(in, out, table, &r);
  if (rc == CONVERT_OK) {
    kit_fuzz::require_editor_accepts(out);
    if (r.cells_per_line > DOC_FIELD_MAX || r.page_count < 1 || r.page_count > DOC_PAGE_COUNT_MAX) abort();
  } else if (rc != CONVERT_UNKNOWN_CELL || table == &full) {
    abort();  // a full table knows every cell; files in memory do not fail
  }
  fclose(in);
  fclose(out);
  return 0;
}
