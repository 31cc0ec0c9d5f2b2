// zodiimp input output: converts a binary cell file into a document, with
// the CellTable of zodi.dic in the current directory. Prints nothing when
// it succeeds (a usage line when arguments are missing, one line saying why
// when it fails); exit status 0 done, 1 failed. A failed run leaves what
// was at the output name as it was.
#include "convert/cell_import.h"
#include "convert/converter_program.h"

int main(int argc, char** argv) {
  static ConverterRun run;
  if (!converter_start(argc, argv, "zodiimp", &run)) return CONVERTER_EXIT_FAILED;
  static ImportTable table;
  build_import_table(&run.dict.cells, &table);
  ImportResult result;
  int rc = import_cells(run.in, run.out, &table, &result);
  return converter_finish(&run, rc, result.offset);
}
