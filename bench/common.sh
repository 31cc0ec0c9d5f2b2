# common.sh: helpers the benchmarks source, beside book.awk (the book
# generator): BOOK_AWK names it.
#   . "$(dirname "$0")/common.sh"
BOOK_AWK=$(cd "$(dirname "$0")" && pwd)/book.awk

# editor_kit NAME BUILD SCRATCH: copies the editor's data files from the
# kit into SCRATCH; where one is missing, says so under NAME and fails.
editor_kit() {
  for f in zodi.msg zodi.kgs zodi.dic zodikey.dic zodikan.dic; do
    cp "$2/kit/$f" "$3/" || { echo "$1: kit file $f missing"; return 1; }
  done
}

# big_document HEADER BLOCK OUT: a 100 MB document: the header line of
# HEADER (page count and sizes) and the body file BLOCK repeated and cut at
# 100 MB; BLOCK is removed.
big_document() {
  : > "$3.body"
  while [ "$(wc -c < "$3.body")" -lt 104857600 ]; do
    cat "$2" "$2" "$2" "$2" "$2" "$2" "$2" "$2" >> "$3.body"
  done
  { printf '%54s%s\r\n' '' "$1"; head -c 104857536 "$3.body"; } > "$3"
  rm -f "$2" "$3.body"
}
