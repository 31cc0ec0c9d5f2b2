#!/bin/sh
# run.sh BUILD: runs every bench/*.bench.sh with the build folder and a
# scratch folder; each prints its lines of figures and ratios.
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "bench: $(uname -m), $(nproc) cores, $(date -u +%Y-%m-%d)"
for b in "$here"/*.bench.sh; do
  [ -e "$b" ] || continue
  mkdir -p "$scratch/$(basename "$b" .bench.sh)"
  sh "$b" "$build" "$scratch/$(basename "$b" .bench.sh)"
done
