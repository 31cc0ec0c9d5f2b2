#!/bin/sh
# Starts the editor on a copy of the kit's sample document in a scratch
# folder (build/run), so that a first run never touches the user's files.
# The editor's base is that folder (ZODI_BASE), so its data files are copied
# there too, and it keeps its working copy, scratch file and log there.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
kit="$top/build/kit"
run="$top/build/run"
if [ ! -x "$kit/zodi" ]; then
  echo "run: the editor is not built yet ($kit/zodi)" >&2
  exit 1
fi
mkdir -p "$run"
for f in zodi.msg zodi.kgs zodi.dic zodikey.dic zodikan.dic; do
  cp "$kit/$f" "$run/$f"
done
cp "$kit/sample.zdi" "$run/sample.zdi"
# The example configuration, once: what the settings screen's W writes there
# is kept from one run to the next.
[ -f "$run/zodi.cfg" ] || cp "$kit/zodi.cfg" "$run/zodi.cfg"
cd "$run"
ZODI_BASE="$run/zodi." exec "$kit/zodi" sample.zdi
