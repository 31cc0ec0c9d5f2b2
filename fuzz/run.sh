#!/bin/sh
# run.sh BUILD SECONDS: runs every fuzzer of BUILD/fuzz for SECONDS on its
# corpus (fuzz/corpus/NAME, grown in a scratch copy), in parallel, and prints
# executions and findings. Fails if any fuzzer found a crash, a leak or a hang.
set -u
build=$1; secs=$2
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
found=0
ran=0
for f in "$build"/fuzz/*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  mkdir -p "$out/$name.corpus" "$out/$name.art"
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$out/$name.corpus/"
  ( "$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$out/$name.art/" "$out/$name.corpus" >"$out/$name.log" 2>&1
    echo $? >"$out/$name.rc" ) &
  ran=$((ran + 1))
done
wait
for log in "$out"/*.log; do
  [ -e "$log" ] || continue
  name=$(basename "$log" .log)
  rc=$(cat "$out/$name.rc")
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  [ -n "$execs" ] || execs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
  if [ "$rc" = 0 ]; then
    echo "fuzz: $name: ${execs:-?} inputs, no findings"
  else
    found=$((found + 1))
    echo "fuzz: $name: FINDING (exit $rc)"
    tail -n 40 "$log"
    ls "$out/$name.art" | sed 's/^/  artifact: /'
  fi
done
echo "fuzz: $ran targets run, $found with findings"
[ "$found" = 0 ]
