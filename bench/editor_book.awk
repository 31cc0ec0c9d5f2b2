# editor_book.awk: writes a long book for the editor's benchmarks to standard
# output, and the place of every page's first cell, as vim addresses it, to
# the file named by pages.
#   awk -v pages=2000 -v places=FILE -f editor_book.awk > book.zdi
# The body is Japanese braille in the kit's cell table: words of two to six
# kana cells (letters, digits and marks of Braille ASCII, each followed by a
# blank second character) parted by blank cells, lines of up to 32 cells,
# 18 lines a page; about one page in seven is ended early by a page break.
# A vim place is "line column": the header is vim line 1, CR LF ends a
# line, and a page break (FF and its blank) does not.
BEGIN {
  srand(20261222)
  kana = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1235/@\"'"
  printf "%54s%04d%02d%02d\r\n", "", (pages > 9999 ? 9999 : pages), 32, 18
  vline = 2; vcol = 1
  for (p = 0; p < pages; p++) {
    print vline, vcol > places
    lines = 18
    if (p % 7 == 3) lines = 5 + int(rand() * 10)
    for (l = 0; l < lines; l++) {
      text = ""; cells = 0
      limit = 20 + int(rand() * 13)
      while (cells < limit) {
        n = 2 + int(rand() * 5)
        if (cells + n > 32) n = 32 - cells
        for (i = 0; i < n; i++) text = text substr(kana, 1 + int(rand() * length(kana)), 1) " "
        cells += n
        if (cells < limit) { text = text "  "; cells++ }
      }
      if (l == lines - 1 && lines < 18) {
        printf "%s\f ", text
        vcol += length(text) + 2
      } else {
        printf "%s\r\n", text
        vline++; vcol = 1
      }
    }
  }
}
