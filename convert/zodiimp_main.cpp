// zodiimp input output: converts a binary cell file into a document, with
// the CellTable of zodi.dic in the current directory. Prints nothing (but a
// usage line when arguments are missing); exit status 0 done, 1 failed.
#include "convert/cell_import.h"
#include "convert/converter_program.h"

int main(int argc, char** argv) {
  static ConverterRun run;
  if (!converter_start(argc, argv, "zodiimp", OUTPUT_CREATE, &run)) return CONVERTER_EXIT_FAILED;
  static ImportTable table;
  build_import_table(&run.dict.cells, &table);
  ImportResult result;
  return converter_finish(&run, import_cells(run.in, run.out, &table, &result), false);
}
