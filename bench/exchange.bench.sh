#!/bin/sh
# exchange.bench.sh BUILD SCRATCH: a 2,000-page book (all 64 cells and the
# four dot 7/8 forms, a page break every page) converted by zodiconv from
# the document into each format and back, each run paired with cp of the
# larger of the two files (target: a median ratio under 2). zodiconv forces
# its output to the disk before it renames it into place, which cp does
# not: each line also gives the ratio to a copy forced to the disk as well
# (dd conv=fsync). BRF and .bse hold six dots: they are written with
# --drop-8 and read back from that file. The last line times a book of two
# cells against cp of the document: what every run costs whatever its size
# (starting, and forcing the output and its folder to the disk).
set -eu
. "$(dirname "$0")/common.sh"
build=$(cd "$1" && pwd)
scratch=$2
conv="$build/kit/zodiconv"
timer="$build/tools/paired-timer"
pairs=31
cd "$scratch"
awk -v pages=2000 -v header=20003218 -v cells=mixed -v breaks=1 -f "$BOOK_AWK" > book.zdi

larger() { if [ "$(wc -c < "$1")" -gt "$(wc -c < "$2")" ]; then echo "$1"; else echo "$2"; fi; }
kb() { awk -v n="$(wc -c < "$1")" 'BEGIN { printf "%.0f", n / 1024 }'; }
cp_path=$(command -v cp)
dd_path=$(command -v dd)
# against OUT ARGS...: zodiconv ARGS writing OUT, paired with cp and with a
# synced copy of the larger file; prints the times and ratios, and the
# processor times against cp's (which waiting for the disk does not count).
against() {
  out=$1
  shift
  set -- $("$timer" "$pairs" copy.bin "$out" -- "$cp_path" "$big" copy.bin -- "$conv" "$@") \
         $("$timer" "$pairs" copy.bin "$out" -- "$dd_path" "if=$big" of=copy.bin bs=1M conv=fsync status=none \
           -- "$conv" "$@")
  echo "$3 ms, cp $1 ms: ratio $5 (synced copy ${11} ms: ratio ${15}); processor $8 ms, cp $6 ms: ratio ${10}"
}

for f in brf txt pef bse; do
  case $f in brf | bse) opt=--drop-8 ;; *) opt= ;; esac
  "$conv" $opt book.zdi "book.$f" 2>/dev/null  # warms the caches; the file to read back
  big=$(larger book.zdi "book.$f")
  echo "exchange: $f $(kb "book.$f") KB, document $(kb book.zdi) KB; medians of $pairs pairs"
  echo "exchange:   to $f $(against "out.$f" $opt book.zdi "out.$f")"
  echo "exchange:   back $(against back.zdi "book.$f" back.zdi)"
done
printf '%54s00013218\r\nA ' '' > tiny.zdi
set -- $("$timer" "$pairs" copy.bin out.brf -- "$cp_path" book.zdi copy.bin -- "$conv" tiny.zdi out.brf)
echo "exchange: a book of two cells to brf $3 ms, cp of the document $1 ms: ratio $5"
rm -f book.* out.* back.zdi copy.bin tiny.zdi
