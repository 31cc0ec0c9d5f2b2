#!/bin/sh
# files.bench.sh BUILD SCRATCH: the file menu's whole-document commands on a
# long book (10,000 pages of 18 lines of 32 cells with a blank cell at each
# line end, about 12 MB), with the editor's keys read from a file: remove
# the blank cells (X), number every page (P), the report (V), a move to the
# last page (M) and a save. The reference is sed removing the same blank
# cells and writing the file.
set -u
. "$(dirname "$0")/common.sh"
build=$1; scratch=$2
zodi=$build/kit/zodi
[ -x "$zodi" ] || { echo "files: $zodi not built"; exit 0; }
editor_kit files "$build" "$scratch" || exit 0
doc=$scratch/book.zdi
awk -v pages=10000 -v header=99993218 -v width=31 -v blanks=1 -f "$BOOK_AWK" > "$doc"
cp "$doc" "$scratch/sed.zdi"

# F6 X Tab; F6 P 1 Enter, a key; F6 V, a key, Tab; F6 M 10000 Enter; F8.
# The end of the input reads as Esc, which ends the editor.
keys=$scratch/keys
printf '\033[17~X\t\033[17~P1\r \033[17~V \t\033[17~M10000\r\033[19~' > "$keys"

ns() { date +%s%N; }
t0=$(ns)
ZODI_BASE=$scratch/zodi. ZODI_CODESET=utf8 "$zodi" "$doc" < "$keys" > /dev/null 2>&1
t1=$(ns)
numbered=$(grep -c '# A J J J J ' "$doc")  # page 10000's number
t2=$(ns)
sed -E 's/(  )+\r$/\r/' "$scratch/sed.zdi" > "$scratch/sed.out"
t3=$(ns)
awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v n="$numbered" 'BEGIN {
  z = (b - a) / 1e6; s = (d - c) / 1e6
  printf "files: X, P, V, M and a save on 10,000 pages %8.1f ms   sed %7.1f ms   ratio %.2f   (%s)\n", z, s, (s > 0 ? z / s : 0), (n == 1 ? "all pages numbered" : "NUMBERING MISSING")
}'
