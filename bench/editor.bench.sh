#!/bin/sh
# editor.bench.sh BUILD SCRATCH: the editor on long books against its
# references, every figure beside its reference from the same run:
#  1. an editing session by zodi from a key script and by vim -es from the
#     same edits as ex commands, on books of 200 and 2,000 pages: 200 times
#     {go to a page (F6 M), insert ten cells, a line break}, then save and
#     quit; whole processes, median of paired runs. The two results must
#     hold the same body, byte for byte;
#  2. each command class of the edit screens on the 2,000-page book, per
#     command: (zodi with the commands - zodi with none) / count, both
#     started at page 1,000, against copying the document once in memory;
#  3. a search for a pattern that is nowhere in the book against grep -c;
#  4. start-up to the first screen, resident memory and CPU while waiting
#     5 seconds for a key, against vim.
set -u
build=$1; scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
zodi=$build/kit/zodi
tool=$build/tools/zodi-editorbench
[ -x "$zodi" ] && [ -x "$tool" ] || { echo "editor: zodi or zodi-editorbench not built"; exit 0; }
command -v vim >/dev/null 2>&1 || { echo "editor: vim not installed"; exit 0; }
for f in zodi.msg zodi.kgs zodi.dic zodikey.dic zodikan.dic; do
  cp "$build/kit/$f" "$scratch/" || { echo "editor: kit file $f missing"; exit 0; }
done
# Typing inserts cells rather than writing over them.
printf -- '-i=1\r\n' > "$scratch/zodi.cfg"
export ZODI_BASE="$scratch/zodi." ZODI_CODESET=utf8
PAIRS=${EDITOR_BENCH_PAIRS:-5}

ns() { date +%s%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
run_zodi() { "$zodi" "$1" < "$2" > /dev/null 2>&1; }

for pages in 200 2000; do
  awk -v pages=$pages -v places="$scratch/places$pages" -f "$here/editor_book.awk" > "$scratch/book$pages.zdi"
done

# --- 1. the editing session ----------------------------------------------------
ten="fd.fd.fd.fd.fd.fd.fd.fd.fd.fd."
for pages in 200 2000; do
  # 200 pages spread over the book, from the end backwards, so that each
  # edit leaves the places of the pages still to come where they were.
  awk -v n=$pages 'BEGIN { for (i = 0; i < 200; i++) print n - int(i * n / 200) }' > "$scratch/targets"
  awk -v ten="$ten" '{ printf "\033[17~M%d\r%s\r\t", $1, ten } END { printf "\033[19~" }' \
    "$scratch/targets" > "$scratch/keys$pages"
  awk 'BEGIN { print "set nofixendofline" } NR == FNR { at[NR] = $0; next }
    { split(at[$1], p, " "); printf "call cursor(%d, %d) | exe \"normal! iB B B B B B B B B B \\<CR>\"\n", p[1], p[2] }
    END { print "wq" }' "$scratch/places$pages" "$scratch/targets" > "$scratch/vim$pages.ex"
  : > "$scratch/ratios"; : > "$scratch/zt"; : > "$scratch/vt"
  i=0
  while [ $i -lt "$PAIRS" ]; do
    cp "$scratch/book$pages.zdi" "$scratch/z.zdi"; cp "$scratch/book$pages.zdi" "$scratch/v.zdi"
    t0=$(ns); run_zodi "$scratch/z.zdi" "$scratch/keys$pages"; t1=$(ns)
    vim -es -u NONE -i NONE -N -S "$scratch/vim$pages.ex" "$scratch/v.zdi" < /dev/null > /dev/null 2>&1; t2=$(ns)
    z=$(ms $t0 $t1); v=$(ms $t1 $t2)
    echo "$z" >> "$scratch/zt"; echo "$v" >> "$scratch/vt"
    awk -v z="$z" -v v="$v" 'BEGIN { printf "%.3f\n", z / v }' >> "$scratch/ratios"
    i=$((i + 1))
  done
  same=same
  cmp -s "$scratch/z.zdi" "$scratch/v.zdi" 2>/dev/null || {
    tail -c +65 "$scratch/z.zdi" > "$scratch/zb"; tail -c +65 "$scratch/v.zdi" > "$scratch/vb"
    cmp -s "$scratch/zb" "$scratch/vb" || same="DIFFERENT"
  }
  printf "editor: session, %4d pages   zodi %8.1f ms   vim %7.1f ms   ratio %.2f   (median of %d pairs; bodies %s)\n" \
    $pages "$(median < "$scratch/zt")" "$(median < "$scratch/vt")" "$(median < "$scratch/ratios")" "$PAIRS" "$same"
done

# --- 2. per command, and 3. the search ---------------------------------------
book=$scratch/book2000.zdi
absent='] ] ] ] '
out=$("$tool" "$book" "$absent") || { echo "editor: zodi-editorbench failed"; exit 1; }
copy=$(echo "$out" | awk '$1 == "copy" { print $2 }')
search=$(echo "$out" | awk '$1 == "search_absent" { print $2 }')

# time_keys FILE: median whole-run milliseconds of zodi on the 2,000-page
# book with these keys.
time_keys() {
  : > "$scratch/runs"
  for r in 1 2 3; do
    cp "$book" "$scratch/c.zdi"
    t0=$(ns); run_zodi "$scratch/c.zdi" "$1"; t1=$(ns)
    ms $t0 $t1 >> "$scratch/runs"; echo >> "$scratch/runs"
  done
  median < "$scratch/runs"
}
start='\033[17~M1000\r'
printf "$start" > "$scratch/k0"
base=$(time_keys "$scratch/k0")
# class COUNT NAME KEYS-ONCE (repeated COUNT/2 times; each holds two commands)
class() {
  awk -v n=$(($1 / 2)) -v s="$start" -v k="$3" 'BEGIN { printf "%s", s; for (i = 0; i < n; i++) printf "%s", k }' > "$scratch/kc"
  t=$(time_keys "$scratch/kc")
  awk -v t="$t" -v b="$base" -v n="$1" -v c="$copy" -v name="$2" 'BEGIN {
    per = (t - b) / n; if (per < 0) per = 0
    printf "editor: %-30s %9.4f ms   copy %7.4f ms   ratio %6.1f\n", name, per, c, per / c }'
}
class 2000 "line down and up" '\033[B\033[A'
class 200 "page down and up" '\033[6~\033[5~'
class 200 "end and start" '\033[6;5~\033[5;5~'
class 200 "insert a cell (+, Tab)" '+\t+\t'
class 200 "insert a break (Enter, Tab)" '\r\t\r\t'
class 2000 "line change in cell entry" ',\033[B\033[A\t'
awk -v s="$search" -v c="$copy" 'BEGIN { printf "editor: %-30s %9.4f ms   copy %7.4f ms   ratio %6.1f\n", "search that finds nothing", s, c, s / c }'
t0=$(ns); grep -c "$absent" "$book" > /dev/null; t1=$(ns)
awk -v s="$search" -v g="$(ms $t0 $t1)" 'BEGIN { printf "editor: search, 2000 pages, absent %9.3f ms   grep -c %7.3f ms   ratio %.2f\n", s, g, s / g }'

# --- 4. start-up, memory, idle CPU --------------------------------------------
: > "$scratch/zs"; : > "$scratch/vs"
for r in 1 2 3 4 5; do
  cp "$book" "$scratch/c.zdi"
  t0=$(ns); run_zodi "$scratch/c.zdi" /dev/null; t1=$(ns)
  vim -es -u NONE -i NONE -N -c q "$scratch/c.zdi" < /dev/null > /dev/null 2>&1; t2=$(ns)
  ms $t0 $t1 >> "$scratch/zs"; echo >> "$scratch/zs"; ms $t1 $t2 >> "$scratch/vs"; echo >> "$scratch/vs"
done
zs=$(median < "$scratch/zs"); vs=$(median < "$scratch/vs")
awk -v z="$zs" -v v="$vs" 'BEGIN { printf "editor: start-up and end, 2000 pages %7.1f ms   vim %7.1f ms   ratio %.2f\n", z, v, z / v }'

# idle PROGRAM...: waits 5 s with a key pipe held open; prints "peak_kB cpu_ticks".
idle() {
  rm -f "$scratch/fifo"; mkfifo "$scratch/fifo"
  "$@" < "$scratch/fifo" > /dev/null 2>&1 &
  pid=$!
  exec 9> "$scratch/fifo"
  sleep 0.5
  a=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
  sleep 5
  b=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
  kb=$(awk '/^VmHWM/ { print $2 }' /proc/$pid/status)
  exec 9>&-
  wait $pid
  echo "$kb $((b - a))"
}
cp "$book" "$scratch/c.zdi"
zi=$(idle "$zodi" "$scratch/c.zdi")
cp "$book" "$scratch/c.zdi"
vi=$(idle vim -es -u NONE -i NONE -N "$scratch/c.zdi")
hz=$(getconf CLK_TCK)
echo "$zi $vi" | awk -v hz="$hz" '{
  printf "editor: resident memory, 2000 pages %7d kB   vim %7d kB   ratio %.2f\n", $1, $3, $1 / $3
  printf "editor: CPU waiting 5 s for a key   %7.2f %%    vim %7.2f %%   (%% of a core)\n", $2 * 100 / hz / 5, $4 * 100 / hz / 5 }'
