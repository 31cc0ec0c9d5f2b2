#!/bin/sh
# The editor's floors, checked from the #include lines of the sources:
#   1. an include in editor/F/ of a header in editor/G/ needs G to be F or a
#      floor below it (the floors are given lowest first);
#   2. the modules' includes never go in a circle (a module is a source file
#      without its extension: a.cpp, a.h and a_*.cpp are three modules);
#   3. no code outside platform/ (nor tools/, tests/, bench/, fuzz/) includes
#      a POSIX header: the platform layer is the only one that knows it runs
#      on Linux.
# Usage: floor_check.sh SOURCE_DIR FLOOR... Prints every fault; exit status
# 1 when there is one.
set -eu
root=$1
shift
floors="$*"
cd "$root"


# Every source of the suite's own folders (the tools, tests, benches and
# fuzzers are exempt from rule 3 and are not part of the floors).
sources=$(for d in */; do
  case "$d" in tools/ | tests/ | bench/ | fuzz/ | build*/ | data/ | docs/ | cmake/) continue ;; esac
  find "$d" \( -name '*.cpp' -o -name '*.h' \) -print
done | sort)

# Every include of our own: "file header", one a line.
edges=$(for f in $sources; do
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" | sed "s#^#$f #"
done)

# 1. Floors.
rank() {
  n=0
  for fl in $floors; do
    if [ "$fl" = "$1" ]; then echo $n; return; fi
    n=$((n + 1))
  done
  echo -1
}
floor_faults=$(echo "$edges" | while read -r from to; do
  case "$from" in editor/*/*) ;; *) continue ;; esac
  case "$to" in editor/*/*) ;; *) continue ;; esac
  ff=$(echo "$from" | cut -d/ -f2)
  tf=$(echo "$to" | cut -d/ -f2)
  fr=$(rank "$ff")
  tr=$(rank "$tf")
  if [ "$fr" -lt 0 ]; then echo "$from: editor/$ff/ is no floor (add it to ZODI_EDITOR_FLOORS)"; fi
  if [ "$tr" -lt 0 ]; then echo "$from: includes $to, and editor/$tf/ is no floor"; fi
  if [ "$fr" -ge 0 ] && [ "$tr" -gt "$fr" ]; then echo "$from: includes $to from a higher floor ($tf above $ff)"; fi
done)

# 2. Circles between modules (tsort names one loop at a time on stderr).
circles=$(echo "$edges" | while read -r from to; do
  [ -n "$from" ] || continue
  a=${from%.*}
  b=${to%.*}
  [ "$a" = "$b" ] || echo "$a $b"
done | tsort 2>&1 >/dev/null || true)

# 3. POSIX headers above the platform layer.
posix='unistd.h|strings.h|fcntl.h|termios.h|pthread.h|dirent.h|poll.h|pty.h|glob.h|fnmatch.h|libgen.h|spawn.h|dlfcn.h|pwd.h|grp.h|iconv.h|langinfo.h|netdb.h|sys/[a-z_/]*\.h|netinet/[a-z_]*\.h|arpa/[a-z_]*\.h'
posix_faults=$(for f in $sources; do
  case "$f" in platform/*) continue ;; esac
  grep -En "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($posix)>" "$f" | sed "s#^#$f:#; s#\$# (a POSIX header outside platform/)#"
done)

status=0
if [ -n "$floor_faults" ]; then echo "$floor_faults"; status=1; fi
if [ -n "$circles" ]; then
  echo "modules that include each other in a circle:"
  echo "$circles" | sed 's/^tsort: /  /'
  status=1
fi
if [ -n "$posix_faults" ]; then echo "$posix_faults"; status=1; fi
[ $status -ne 0 ] || echo "floors, circles and POSIX headers: all in order"
exit $status
