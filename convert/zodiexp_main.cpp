// zodiexp input output: converts a document into a binary cell file, with
// the CellTable of zodi.dic in the current directory. Prints nothing when
// it succeeds (a usage line when arguments are missing, one line saying why
// when it fails); exit status 0 done, 1 failed. A failed run leaves what
// was at the output name as it was.
#include "convert/cell_export.h"
#include "convert/converter_program.h"

int main(int argc, char** argv) {
  static ConverterRun run;
  if (!converter_start(argc, argv, "zodiexp", &run)) return CONVERTER_EXIT_FAILED;
  static ExportTable table;
  build_export_table(&run.dict.cells, &table);
  ExportResult result;
  int rc = export_cells(run.in, run.out, &table, &result);
  return converter_finish(&run, rc, result.stop_offset);
}
