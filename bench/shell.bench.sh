#!/bin/sh
# shell.bench.sh BUILD SCRATCH: the editor's whole-document work on a 100 MB
# document. "open and leave": start-up (the copy into the working copy, the
# header and body checks, the move to the first line) and the end (the page
# count and the comparison with the document) with no edit; beside cp of the
# document. "save": the same with F8 in between (page count, the copy beside
# the document, forced to disk, and the rename); beside cp and sync.
set -u
build=$(cd "$1" && pwd); scratch=$(cd "$2" && pwd)
zodi=$build/kit/zodi
[ -x "$zodi" ] || { echo "shell: $zodi not built"; exit 0; }
for f in zodi.msg zodi.kgs zodi.dic zodikey.dic zodikan.dic; do
  cp "$build/kit/$f" "$scratch/" || { echo "shell: kit file $f missing"; exit 0; }
done
cd "$scratch"
awk 'BEGIN {
  line = ""; for (i = 0; i < 32; i++) line = line "A "
  page = ""; for (l = 0; l < 17; l++) page = page line "\r\n"
  page = page line "\f "
  for (i = 0; i < 100; i++) printf "%s", page
}' > block.txt
: > body.txt
while [ "$(wc -c < body.txt)" -lt 104857600 ]; do
  cat block.txt block.txt block.txt block.txt block.txt block.txt block.txt block.txt >> body.txt
done
{ printf '%54s99993218\r\n' ''; head -c 104857536 body.txt; } > big.zdi
rm -f block.txt body.txt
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
