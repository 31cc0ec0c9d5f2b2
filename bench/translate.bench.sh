#!/bin/sh
# translate.bench.sh BUILD SCRATCH: zoditext's rules against MeCab's own
# analysis of the same generated 1 MB text, in one process (the ratio), then
# the program itself on that text as a user runs it (--unicode), beside the
# tool's time for MeCab alone.
set -eu
build=$1
scratch=$2
"$build/tools/zoditext-bench" "$build/kit" "$scratch/text.txt"
t0=$(date +%s.%N)
"$build/kit/zoditext" --unicode "$scratch/text.txt" > "$scratch/text.brl"
t1=$(date +%s.%N)
awk -v a="$t0" -v b="$t1" -v n="$(wc -l < "$scratch/text.txt")" \
  'BEGIN { printf "zoditext --unicode: %d lines in %.2f s, start-up included\n", n, b - a }'
