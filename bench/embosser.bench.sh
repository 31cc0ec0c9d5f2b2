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

# The pacing of a paced 9600-baud run: two pages of mixed cells (some
# 20 KB) to an embosser on a serial line, here a pseudo-terminal read as the
# embosser would. The line rate is 960 bytes a second (8N1); the default
# pauses until the clock's next second after each line, -f=1 (an embosser
# with flow control) only until the port has sent it. Target for -f=1: 0.95
# of the line rate or more. Each run's bytes must equal a capture file's.
awk -v pages=2 -v header=00023218 -v cells=mixed -f "$BOOK_AWK" > pages.zdi
ZODI_BASE="$scratch/zodiemb." ZODI_COM1="file:$scratch/expected.bin" ZODI_COM1_PACE=0 \
  "$kit/zodiemb" pages.zdi 1 2 1 >/dev/null 2>&1 </dev/null
bytes=$(wc -c < expected.bin)
# paced_run OPTION...: prints the run's seconds; the embosser's bytes land in received.bin.
paced_run() {
  rm -f received.bin com1
  t0=$(now)
  ZODI_BASE="$scratch/zodiemb." ZODI_COM1=pty ZODI_COM1_PTY_LINK="$scratch/com1" \
    "$kit/zodiemb" "$@" pages.zdi 1 2 1 >/dev/null 2>&1 </dev/null &
  emb=$!
  while [ ! -e com1 ] && kill -0 "$emb" 2>/dev/null; do sleep 0.01; done
  # The embosser's side reads every byte as it comes (raw, a byte at a time).
  stty -F com1 raw -echo min 1 time 0
  cat com1 > received.bin 2>/dev/null &
  reader=$!
  wait "$emb"
  t1=$(now)
  wait "$reader" 2>/dev/null || true
  cmp -s expected.bin received.bin || echo "embosser: the paced run $* did not deliver the run's bytes" >&2
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}
t_drained=$(paced_run -f=1)
t_default=$(paced_run)
rate() { awk -v n="$bytes" -v t="$1" 'BEGIN { printf "%.2f", n / t / 960 }'; }
echo "embosser: paced 9600 baud, $bytes bytes: line rate $(awk -v n="$bytes" 'BEGIN { printf "%.1f", n / 960 }') s"
echo "embosser: -f=1 (flow control) $t_drained s, $(rate "$t_drained") of the line rate (target 0.95)"
echo "embosser: default pause $t_default s, $(rate "$t_default") of the line rate"
rm -f pages.zdi expected.bin received.bin
