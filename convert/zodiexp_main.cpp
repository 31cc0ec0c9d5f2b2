// zodiexp input output: converts a document into a binary cell file, with
// the CellTable of zodi.dic in the current directory. Prints nothing (but a
// usage line when arguments are missing); exit status 0 done, 1 failed.
// A header line of the wrong length leaves the new output empty.
#include "convert/cell_export.h"
#include "convert/converter_program.h"

int main(int argc, char** argv) {
  static ConverterRun run;
  if (!converter_start(argc, argv, "zodiexp", OUTPUT_DELETE_FIRST, &run)) return CONVERTER_EXIT_FAILED;
  static ExportTable table;
  build_export_table(&run.dict.cells, &table);
  ExportResult result;
  return converter_finish(&run, export_cells(run.in, run.out, &table, &result), true);
}
