#!/bin/sh
# embosser.bench.sh BUILD SCRATCH: zodiemb on a book of 9,999 pages, asked
# for its last page with copies -1: it reads the whole book to skip to that
# page and sends only the opening and closing codes (COM1 into a file,
# unpaced), so the time is the skip. Printed beside cat of the book, with
# the ratio (target: 5 or less; the run also starts and stops the emulated
# serial port).
set -eu
. "$(dirname "$0")/common.sh"
build=$1
scratch=$2
kit="$build/kit"
cd "$scratch"
cp "$kit/zodiemb.msg" "$kit/zodiemb.dic" .

# A page of 18 lines of 32 cells with dots 7 and 8 here and there; 9,999 pages.
awk -v pages=9999 -v header=99993218 -v cells=mixed -f "$BOOK_AWK" > book.zdi

now() { date +%s.%N; }
# seconds COMMAND...: the best of three runs.
seconds() {
  best=
  for run in 1 2 3; do
    t0=$(now); "$@" >/dev/null 2>&1 </dev/null; t1=$(now)
    best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; print best }')
  done
  echo "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
emboss() {
  rm -f com1.bin
  ZODI_BASE="$scratch/zodiemb." ZODI_COM1="file:$scratch/com1.bin" ZODI_COM1_PACE=0 \
    "$kit/zodiemb" book.zdi 9999 9999 -1
}

cat book.zdi > /dev/null  # warms the cache
t_cat=$(seconds cat book.zdi)
t_emb=$(seconds emboss)
[ "$(wc -c < com1.bin)" = 10 ] || echo "embosser: expected only the two reset codes on COM1" >&2
mb=$(awk -v n="$(wc -c < book.zdi)" 'BEGIN { printf "%.0f", n / 1048576 }')
echo "embosser: book of 9999 pages, $mb MB; cat $t_cat s"
echo "embosser: zodiemb skip to the last page $t_emb s, ratio $(ratio "$t_emb" "$t_cat") to cat"
rm -f book.zdi com1.bin
