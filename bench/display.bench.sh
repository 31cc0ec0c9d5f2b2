#!/bin/sh
# display.bench.sh BUILD SCRATCH: the cell-pattern search on a long book
# (2,000 pages of 18 lines of 32 cells, about 2.4 MB) against grep finding
# the same text, and the kanji index and line display on their own.
set -u
build=$1; scratch=$2
bench=$build/tools/zodi-displaybench
[ -x "$bench" ] || { echo "display: $bench not built"; exit 0; }
doc=$scratch/book.zdi
awk 'BEGIN {
  printf "%54s0001%02d%02d\r\n", "", 32, 18
  line = ""; for (i = 0; i < 32; i++) line = line "A "
  first = "  K K K "; for (i = 4; i < 32; i++) first = first "B "
  printf "%s\r\n", first
  for (n = 1; n < 36000 - 1; n++) printf "%s\r\n", line
  last = "K K K "; for (i = 3; i < 32; i++) last = last "C "
  printf "%s\r\n", last
}' > "$doc"
ns() { date +%s%N; }
t0=$(ns); grep -c 'K K K ' "$doc" >/dev/null; t1=$(ns)
grep_ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e6 }')
out=$("$bench" "$doc" "$build/kit/zodikan.dic") || { echo "display: bench failed"; exit 1; }
echo "$out" | awk -v g="$grep_ms" '
  /^search_/ { printf "display: %-16s %9.3f ms   grep %7.3f ms   ratio %.2f\n", $1, $2, g, (g > 0 ? $2 / g : 0); next }
  { printf "display: %-16s %9.3f ms\n", $1, $2 }'
