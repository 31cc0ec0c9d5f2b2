#!/bin/sh
# shell.bench.sh BUILD SCRATCH: the editor's whole-document work on a 100 MB
# document. "open and leave": start-up (the copy into the working copy, the
# header and body checks, the move to the first line) and the end (the page
# count and the comparison with the document) with no edit; beside cp of the
# document. "save": the same with F8 in between (page count, the copy beside
# the document, forced to disk, and the rename); beside cp and sync.
set -u
. "$(dirname "$0")/common.sh"
build=$(cd "$1" && pwd); scratch=$(cd "$2" && pwd)
zodi=$build/kit/zodi
[ -x "$zodi" ] || { echo "shell: $zodi not built"; exit 0; }
editor_kit shell "$build" "$scratch" || exit 0
cd "$scratch"
awk -v pages=100 -v breaks=1 -f "$BOOK_AWK" > block.txt
big_document 99993218 block.txt big.zdi
printf '' > none.keys
printf '\033[19~' > save.keys

ns() { date +%s%N; }
best() {  # best of three: COMMAND...
  b=
  for run in 1 2 3; do
    t0=$(ns); "$@"; t1=$(ns)
    t=$(( (t1 - t0) / 1000000 ))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}
edit() { ZODI_BASE=$scratch/zodi. ZODI_CODESET=utf8 "$zodi" big.zdi < "$1" > /dev/null 2>&1; }
copy() { cp big.zdi copy.zdi; }
copy_sync() { cp big.zdi copy.zdi && sync copy.zdi; }
cp big.zdi copy.zdi  # warm the caches
t_cp=$(best copy)
t_cps=$(best copy_sync)
t_open=$(best edit none.keys)
t_save=$(best edit save.keys)
cmp -s big.zdi copy.zdi || echo "shell: the saved document differs from the original" >&2
awk -v cp="$t_cp" -v cps="$t_cps" -v o="$t_open" -v s="$t_save" 'BEGIN {
  printf "shell: open and leave 100 MB %6d ms   cp %5d ms   ratio %.2f\n", o, cp, (cp > 0 ? o / cp : 0)
  printf "shell: open, save, leave      %6d ms   cp+sync %5d ms   ratio %.2f\n", s, cps, (cps > 0 ? s / cps : 0)
}'
rm -f big.zdi copy.zdi zodi.zdj
