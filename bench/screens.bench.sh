#!/bin/sh
# screens.bench.sh BUILD SCRATCH: an editing session on a long book (2,000
# pages of 18 lines of 32 cells, about 2.4 MB) with the editor's keys read
# from a file: 100 times a page down and a cell typed over the page's first
# cell (each a trip through cell entry, which parks the rest of the book in
# the scratch file and writes it back), then a move to the end and back, and
# a save. The reference is vim making the same 100 changes and writing the
# file.
set -u
. "$(dirname "$0")/common.sh"
build=$1; scratch=$2
zodi=$build/kit/zodi
[ -x "$zodi" ] || { echo "screens: $zodi not built"; exit 0; }
editor_kit screens "$build" "$scratch" || exit 0
doc=$scratch/book.zdi
awk -v pages=2000 -v header=20003218 -f "$BOOK_AWK" > "$doc"
cp "$doc" "$scratch/vim.zdi"

# The keys: PgDn (ESC [ 6 ~), f d . (the cell of dots 1 2 over the cell at
# the cursor), Tab back; then Ctrl+PgDn, Ctrl+PgUp and F8. The end of the
# input reads as Esc, which ends the editor.
keys=$scratch/keys
awk 'BEGIN {
  for (i = 0; i < 100; i++) printf "\033[6~fd.\t"
  printf "\033[6;5~\033[5;5~\033[19~"
}' > "$keys"

ns() { date +%s%N; }
t0=$(ns)
ZODI_BASE=$scratch/zodi. ZODI_CODESET=utf8 "$zodi" "$doc" < "$keys" > /dev/null 2>&1
t1=$(ns)
changed=$(grep -c '^B A ' "$doc")
t2=$(ns)
vim -es -u NONE -i NONE -c 'for i in range(1, 100) | call setline(i * 18 + 2, "B" . getline(i * 18 + 2)[1:]) | endfor' -c 'wq' "$scratch/vim.zdi" < /dev/null > /dev/null 2>&1
t3=$(ns)
awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v n="$changed" 'BEGIN {
  z = (b - a) / 1e6; v = (d - c) / 1e6
  printf "screens: 100 edits on 2,000 pages %9.1f ms   vim %7.1f ms   ratio %.2f   (%d lines changed)\n", z, v, (v > 0 ? z / v : 0), n
}'
