# book.awk: writes a book of identical pages for the benchmarks to standard
# output, 18 lines a page.
#   awk -v pages=N [-v header=TEXT] [-v cells=plain|mixed] [-v width=N]
#       [-v blanks=N] [-v breaks=1] -f book.awk > book.zdi
# header: the page count and line and page sizes of the document header
# (e.g. 99993218); without it only the body is written, for a caller that
# builds a larger body from it.
# cells: plain, every cell "A " (the default); mixed, all 64 cells and the
# four dot 7/8 forms, a different cell in each place of the page.
# width: cells a line (default 32); blanks: blank cells after them (default 0).
# breaks=1 ends each page's last line with a page break (FF and its blank)
# instead of CR LF.
BEGIN {
  if (width == "") width = 32
  if (header != "") printf "%54s%s\r\n", "", header
  table = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)="
  marks = " !01"
  page = ""
  for (l = 0; l < 18; l++) {
    line = ""
    for (c = 0; c < width; c++) {
      if (cells == "mixed") {
        k = (l * 32 + c * 7) % 64
        line = line substr(table, k + 1, 1) substr(marks, (l + c) % 4 + 1, 1)
      } else {
        line = line "A "
      }
    }
    for (b = 0; b < blanks; b++) line = line "  "
    page = page line (breaks && l == 17 ? "\f " : "\r\n")
  }
  for (p = 0; p < pages; p++) printf "%s", page
}
