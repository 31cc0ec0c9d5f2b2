#!/bin/sh
# exchange.bench.sh BUILD SCRATCH: a 2,000-page book (all 64 cells and the
# four dot 7/8 forms, a page break every page) converted by zodiconv from
# the document into each format and back; each time beside cp of the larger
# of the two files, with the ratio (target: under 2). BRF and .bse hold six
# dots: they are written with --drop-8 and read back from that file.
set -eu
. "$(dirname "$0")/common.sh"
build=$(cd "$1" && pwd)
scratch=$2
conv="$build/kit/zodiconv"
cd "$scratch"
awk -v pages=2000 -v header=20003218 -v cells=mixed -v breaks=1 -f "$BOOK_AWK" > book.zdi

now() { date +%s.%N; }
# seconds OUTPUT COMMAND...: the best of five runs, each into a fresh OUTPUT.
seconds() {
  out=$1
  shift
  best=
  for run in 1 2 3 4 5; do
    rm -f "$out"
    t0=$(now); "$@" 2>/dev/null; t1=$(now)
    best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; print best }')
  done
  echo "$best"
}
larger() { if [ "$(wc -c < "$1")" -gt "$(wc -c < "$2")" ]; then echo "$1"; else echo "$2"; fi; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
kb() { awk -v n="$(wc -c < "$1")" 'BEGIN { printf "%.0f", n / 1024 }'; }

for f in brf txt pef bse; do
  case $f in brf | bse) opt=--drop-8 ;; *) opt= ;; esac
  "$conv" $opt book.zdi "book.$f" 2>/dev/null  # warms the caches; the file to read back
  big=$(larger book.zdi "book.$f")
  t_cp=$(seconds copy.bin cp "$big" copy.bin)
  t_out=$(seconds "out.$f" "$conv" $opt book.zdi "out.$f")
  t_in=$(seconds back.zdi "$conv" "book.$f" back.zdi)
  echo "exchange: $f $(kb "book.$f") KB, document $(kb book.zdi) KB; cp of the larger $t_cp s;" \
    "to $f $t_out s (ratio $(ratio "$t_out" "$t_cp")), back $t_in s (ratio $(ratio "$t_in" "$t_cp"))"
done
rm -f book.* out.* back.zdi copy.bin
