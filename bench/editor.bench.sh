#!/bin/sh
# editor.bench.sh BUILD SCRATCH: the editor on books of 200, 2,000 and
# 10,000 pages against vim, every figure beside its reference from the same
# run:
#  1. a session by zodi from a key script and by vim -es from the same edits
#     as ex commands: 200 times {go to a page (F6 M), ten cells, a line
#     break}, then save and quit; whole processes, paired runs in
#     alternating order (EDITOR_BENCH_PAIRS, at least 7), medians. The two
#     results must hold the same body, byte for byte;
#  2. each command class, from the book's middle: per command = (a run
#     with 2N commands - a run with N) / N, medians of the pairs, at every
#     size, with the growth exponent from 2,000 to 10,000 pages
#     (ln(t10000 / t2000) / ln 5: 0 is flat, 1 grows with the book);
#  3. start-up and end, and resident memory, against vim;
#  4. the CPU the editor uses while it waits, in a pseudo-terminal: the main
#     screen without and with the device, and a chord waiting for its
#     time-out (zodi-editoridle).
set -u
build=$1; scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
zodi=$build/kit/zodi
idle_tool=$build/tools/zodi-editoridle
[ -x "$zodi" ] || { echo "editor: zodi not built"; exit 0; }
command -v vim >/dev/null 2>&1 || { echo "editor: vim not installed"; exit 0; }
for f in zodi.msg zodi.kgs zodi.dic zodikey.dic zodikan.dic; do
  cp "$build/kit/$f" "$scratch/" || { echo "editor: kit file $f missing"; exit 0; }
done
# Typing inserts cells rather than writing over them.
printf -- '-i=1\r\n' > "$scratch/zodi.cfg"
export ZODI_BASE="$scratch/zodi." ZODI_CODESET=utf8
PAIRS=${EDITOR_BENCH_PAIRS:-7}
[ "$PAIRS" -lt 7 ] && PAIRS=7
SIZES=${EDITOR_BENCH_SIZES:-"200 2000 10000"}

ns() { date +%s%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e6 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
run_zodi() { "$zodi" "$1" < "$2" > /dev/null 2>&1; }

for pages in $SIZES; do
  awk -v pages=$pages -v places="$scratch/places$pages" -f "$here/editor_book.awk" > "$scratch/book$pages.zdi"
done

# --- 1. the editing session ----------------------------------------------------
ten="fd.fd.fd.fd.fd.fd.fd.fd.fd.fd."
for pages in $SIZES; do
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
    # Alternating order, so that neither always runs on a warmer machine.
    if [ $((i % 2)) -eq 0 ]; then
      t0=$(ns); run_zodi "$scratch/z.zdi" "$scratch/keys$pages"; t1=$(ns)
      vim -es -u NONE -i NONE -N -S "$scratch/vim$pages.ex" "$scratch/v.zdi" < /dev/null > /dev/null 2>&1; t2=$(ns)
      z=$(ms $t0 $t1); v=$(ms $t1 $t2)
    else
      t0=$(ns); vim -es -u NONE -i NONE -N -S "$scratch/vim$pages.ex" "$scratch/v.zdi" < /dev/null > /dev/null 2>&1; t1=$(ns)
      run_zodi "$scratch/z.zdi" "$scratch/keys$pages"; t2=$(ns)
      v=$(ms $t0 $t1); z=$(ms $t1 $t2)
    fi
    echo "$z" >> "$scratch/zt"; echo "$v" >> "$scratch/vt"
    awk -v z="$z" -v v="$v" 'BEGIN { printf "%.3f\n", z / v }' >> "$scratch/ratios"
    i=$((i + 1))
  done
  same=same
  tail -c +65 "$scratch/z.zdi" > "$scratch/zb"; tail -c +65 "$scratch/v.zdi" > "$scratch/vb"
  cmp -s "$scratch/zb" "$scratch/vb" || same="DIFFERENT"
  printf "editor: session, %5d pages   zodi %8.1f ms   vim %8.1f ms   ratio %.2f   (median of %d pairs; bodies %s)\n" \
    $pages "$(median < "$scratch/zt")" "$(median < "$scratch/vt")" "$(median < "$scratch/ratios")" "$PAIRS" "$same"
done

# --- 2. per command ---------------------------------------------------------------
# keys_for COUNT KEYS-ONCE: the middle of the book, then the keys COUNT times.
middle() { echo $(($1 / 2)); }
# time_keys BOOK KEYS: one run's milliseconds.
time_keys() {
  cp "$1" "$scratch/c.zdi"
  t0=$(ns); run_zodi "$scratch/c.zdi" "$2"; t1=$(ns)
  ms $t0 $t1
}
# per_command PAGES COUNT PREFIX KEYS [SUFFIX]: microseconds a command, the
# median over pairs of (2N - N) / N; PREFIX is typed in both runs first
# (after the move to the middle), SUFFIX after the keys.
per_command() {
  pages=$1; n=$2; prefix=$3; k=$4; suffix=${5:-}
  start="\033[17~M$(middle $pages)\r$prefix"
  awk -v n=$n -v s="$start" -v k="$k" -v t="$suffix" 'BEGIN { printf "%s", s; for (i = 0; i < n; i++) printf "%s", k; printf "%s", t }' > "$scratch/k1"
  awk -v n=$((2 * n)) -v s="$start" -v k="$k" -v t="$suffix" 'BEGIN { printf "%s", s; for (i = 0; i < n; i++) printf "%s", k; printf "%s", t }' > "$scratch/k2"
  : > "$scratch/per"
  i=0
  while [ $i -lt "$PAIRS" ]; do
    if [ $((i % 2)) -eq 0 ]; then
      a=$(time_keys "$scratch/book$pages.zdi" "$scratch/k1"); b=$(time_keys "$scratch/book$pages.zdi" "$scratch/k2")
    else
      b=$(time_keys "$scratch/book$pages.zdi" "$scratch/k2"); a=$(time_keys "$scratch/book$pages.zdi" "$scratch/k1")
    fi
    awk -v a="$a" -v b="$b" -v n="$n" 'BEGIN { v = (b - a) * 1000 / n; if (v < 0) v = 0; printf "%.3f\n", v }' >> "$scratch/per"
    i=$((i + 1))
  done
  median < "$scratch/per"
}
# N separate changes to undo (blank cells put in on the main screen)
changes() { awk -v n=$1 'BEGIN { for (i = 0; i < n; i++) printf "+\t" }'; }
# class NAME COUNT KEYS (each KEYS holds two commands of the class) | ...
report_class() {
  name=$1; shift
  line="editor: $(printf '%-34s' "$name")"
  for pages in $SIZES; do
    v=$("$@" $pages)
    eval "t_$pages=\$v"
    line="$line $(printf '%9.2f us' "$v")"
  done
  exp=$(awk -v a="$t_2000" -v b="$t_10000" 'BEGIN { if (a <= 0 || b <= 0) print "-"; else printf "%.2f", log(b / a) / log(5) }')
  echo "$line   growth $exp"
}
c_line() { v=$(per_command $1 10000 "" '\033[B\033[A'); awk -v v="$v" 'BEGIN { print v / 2 }'; }
c_page() { v=$(per_command $1 1000 "" '\033[6~\033[5~'); awk -v v="$v" 'BEGIN { print v / 2 }'; }
c_ends() { v=$(per_command $1 10000 "" '\033[6;5~\033[5;5~'); awk -v v="$v" 'BEGIN { print v / 2 }'; }
# A blank cell put in and taken out again (Del), so that the line keeps its
# length: two edits a turn.
c_cell() { v=$(per_command $1 2000 "" '+\t-\t'); awk -v v="$v" 'BEGIN { print v / 2 }'; }
c_break() { per_command $1 2000 "" '\r\t'; }
c_line_input() { v=$(per_command $1 2000 "\t" '\033[B\033[A'); awk -v v="$v" 'BEGIN { print v / 2 }'; }
c_search_absent_cells() { per_command $1 50 "\033OSfdjkl.\r" '\033[1;5B'; }
c_search_absent_run() { per_command $1 50 "\033OSfd.fd.fd.fd.fd.fd.\r" '\033[1;5B'; }
c_undo() { v=$(per_command $1 1000 "$(changes 2000)" '\032\031'); awk -v v="$v" 'BEGIN { print v / 2 }'; }
echo "editor: per command, from the middle of the book        200 pages     2,000 pages    10,000 pages"
report_class "line down or up" c_line
report_class "page down or up" c_page
report_class "start or end of the book" c_ends
report_class "insert a blank cell (+, Tab)" c_cell
report_class "insert a line break (Enter, Tab)" c_break
report_class "line down or up in cell entry" c_line_input
report_class "search, a cell nowhere in the book" c_search_absent_cells
report_class "search, present cells in no such run" c_search_absent_run
report_class "undo or redo" c_undo

# --- 3. start-up, memory ----------------------------------------------------------
# Time by the clock around both (the same overhead), memory as time(1) saw it.
start_zodi() {
  t0=$(ns); /usr/bin/time -o "$scratch/time" -f "%M" "$zodi" "$scratch/c.zdi" < /dev/null > /dev/null 2>&1; t1=$(ns)
  ms $t0 $t1 >> "$scratch/zs"; tail -1 "$scratch/time" >> "$scratch/zm"
}
start_vim() {
  t0=$(ns); /usr/bin/time -o "$scratch/time" -f "%M" vim -es -u NONE -i NONE -N -c q "$scratch/c.zdi" < /dev/null > /dev/null 2>&1; t1=$(ns)
  ms $t0 $t1 >> "$scratch/vs"; tail -1 "$scratch/time" >> "$scratch/vm"
}
for pages in $SIZES; do
  : > "$scratch/zs"; : > "$scratch/vs"; : > "$scratch/zm"; : > "$scratch/vm"
  i=0
  while [ $i -lt "$PAIRS" ]; do
    cp "$scratch/book$pages.zdi" "$scratch/c.zdi"
    if [ $((i % 2)) -eq 0 ]; then start_zodi; start_vim; else start_vim; start_zodi; fi
    i=$((i + 1))
  done
  awk -v z="$(median < "$scratch/zs")" -v v="$(median < "$scratch/vs")" -v zm="$(median < "$scratch/zm")" \
      -v vm="$(median < "$scratch/vm")" -v p=$pages 'BEGIN {
    printf "editor: start-up and end, %5d pages %7.1f ms   vim %7.1f ms   ratio %.2f\n", p, z, v, (v > 0 ? z / v : 0)
    printf "editor: resident memory,  %5d pages %7d kB   vim %7d kB   ratio %.2f\n", p, zm, vm, (vm > 0 ? zm / vm : 0) }'
done

# --- 4. waiting ----------------------------------------------------------------------
if [ -x "$idle_tool" ]; then
  "$idle_tool" "$build/kit" "$scratch/book2000.zdi" 10 | awk '{
    printf "editor: CPU waiting 10 s, %-16s %7.3f %% of a core\n", $1, $2 }'
fi
