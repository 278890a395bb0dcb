#!/usr/bin/env bash
# Peak memory and time of brindle-map (the page) and brindle-diff (a log
# against its console output) on reports of one chain of directories 10,000
# and 100,000 levels deep, as brindle writes them. With BRINDLE_BENCH_BASELINE
# set to the build directory of another version, its programs are measured
# beside this one's on the same reports.
#
#   BRINDLE_BENCH_BASELINE  a build directory holding brindle-map and brindle-diff
#   BRINDLE_BENCH_DEPTHS    the depths (default: "10000 100000")
#   BRINDLE_BENCH_LIMIT_KB  the address space each run may take (default: 4000000):
#                           a version that grows past it fails rather than the host
#
# Needs python3 (to make the tree) and time (/usr/bin/time).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
[ -x /usr/bin/time ] || { echo "deep_report.sh: needs /usr/bin/time (Debian package time)" >&2; exit 1; }
# shellcheck source=bench/release_build.sh
. "$top/bench/release_build.sh"
release_build deep-bench brindle brindle-diff brindle-map

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
builds=("$build")
[ -n "${BRINDLE_BENCH_BASELINE:-}" ] && builds+=("$BRINDLE_BENCH_BASELINE")

measure() {  # label, command...: peak resident memory and seconds, or how it ended
  local label=$1 status=0
  shift
  (ulimit -v "${BRINDLE_BENCH_LIMIT_KB:-4000000}"
   /usr/bin/time -f '%M %e' -o "$work/time" "$@" >/dev/null 2>"$work/err") || status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 1 ]; then
    read -r kb seconds <"$work/time"
    printf '  %-44s %8s KB %6s s\n' "$label" "$kb" "$seconds"
  else
    printf '  %-44s failed, exit %s: %s\n' "$label" "$status" "$(grep -v '^Command' "$work/err" | head -1)"
  fi
}

for depth in ${BRINDLE_BENCH_DEPTHS:-10000 100000}; do
  # A path this deep is longer than the system takes at once: made a level
  # at a time from the one above.
  python3 - "$work/tree" "$depth" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY) if os.path.isdir(sys.argv[1]) else None
if fd is None:
    os.mkdir(sys.argv[1]); fd = os.open(sys.argv[1], os.O_RDONLY)
for _ in range(int(sys.argv[2])):
    os.mkdir("d", dir_fd=fd)
    below = os.open("d", os.O_RDONLY, dir_fd=fd); os.close(fd); fd = below
f = os.open("a.c", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
os.write(f, b"int x;\n"); os.close(f)
PY
  mkdir "$work/run"
  (cd "$work/run" && "$build/brindle" /S root=../tree >console.txt)
  echo "$depth levels: brindle.log $(wc -c <"$work/run/brindle.log") bytes"
  for b in "${builds[@]}"; do
    measure "brindle-map  ($b)" "$b/brindle-map" -o "$work/page.html" "$work/run/brindle.log"
    measure "brindle-diff ($b)" "$b/brindle-diff" "$work/run/brindle.log" "$work/run/console.txt"
  done
  rm -rf "$work/tree" "$work/run"
done
