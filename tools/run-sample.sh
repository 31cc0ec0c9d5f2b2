#!/bin/sh
# Starts the editor on a copy of the kit's sample document in a scratch
# folder (build/run), so that a first run never touches the user's files.
# The editor keeps its working copy, scratch file and log there too.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
kit="$top/build/kit"
run="$top/build/run"
if [ ! -x "$kit/zodi" ]; then
  echo "run: the editor is not built yet ($kit/zodi)" >&2
  exit 1
fi
mkdir -p "$run"
cp "$kit/sample.zdi" "$run/sample.zdi"
ZODI_BASE="$run/zodi." exec "$kit/zodi" "$run/sample.zdi"
