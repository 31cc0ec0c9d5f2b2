#!/bin/sh
# convert.bench.sh BUILD SCRATCH: a 100 MB document and its binary cell
# file, converted each way by the kit's zodiexp and zodiimp; each time is
# printed beside cp of the document (what zodiexp reads and zodiimp writes),
# with the ratio (target: 2 or less), and zodiimp's also beside cp of its
# input (half the size of what it writes). Each run writes a fresh output.
# The converters force their output to the disk before it takes its name,
# so the copies they are measured against are forced too (sync FILE).
set -eu
. "$(dirname "$0")/common.sh"
build=$1
scratch=$2
kit="$build/kit"
cd "$scratch"
cp "$kit/zodi.dic" zodi.dic

# One page of 18 lines of 32 cells over all 64 cells and the four dot 7/8
# forms, ended by a page break; repeated to 100 MB.
awk -v pages=90 -v cells=mixed -v breaks=1 -f "$BOOK_AWK" > block.txt
big_document 00013218 block.txt big.zdi

now() { date +%s.%N; }
# seconds OUTPUT COMMAND...: the best of three runs, each into a fresh OUTPUT.
seconds() {
  out=$1
  shift
  best=
  for run in 1 2 3; do
    rm -f "$out"
    sync
    t0=$(now); "$@"; t1=$(now)
    best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; print best }')
  done
  echo "$best"
}
mb() { awk -v n="$(wc -c < "$1")" 'BEGIN { printf "%.0f", n / 1048576 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

"$kit/zodiexp" big.zdi big.bin  # warms the caches; the binary cell file to import
# cp FROM TO, then TO forced to the disk.
copy_synced() { cp "$1" "$2" && sync "$2"; }
t_cpd=$(seconds copy.zdi copy_synced big.zdi copy.zdi)
t_cpb=$(seconds copy.bin copy_synced big.bin copy.bin)
t_exp=$(seconds out.bin "$kit/zodiexp" big.zdi out.bin)
t_imp=$(seconds out.zdi "$kit/zodiimp" big.bin out.zdi)
cmp -s out.bin big.bin || echo "convert: zodiexp gave different output on a second run" >&2
echo "convert: document $(mb big.zdi) MB, binary cell file $(mb big.bin) MB; cp and sync of the document $t_cpd s, of the binary cell file $t_cpb s"
echo "convert: zodiexp document to cells $t_exp s, ratio $(ratio "$t_exp" "$t_cpd") to cp of the document"
echo "convert: zodiimp cells to document $t_imp s, ratio $(ratio "$t_imp" "$t_cpd") to cp of the document it writes, $(ratio "$t_imp" "$t_cpb") to cp of its input"
rm -f big.zdi big.bin out.bin out.zdi copy.zdi copy.bin
