#!/usr/bin/env bash
# brindle-diff on two reports of the Linux 6.1 source tree: the report of the
# tree as it is against itself, and against the report of a second version of
# it (a copy of hard links with a directory removed, one added and some files
# changed), with the time and peak memory of each comparison, and of
# brindle-map drawing the new report alone and with --base.
#
#   BRINDLE_BENCH_CACHE  where the tree is unpacked and reused, the same as
#                        bench/kernel.sh's (default: ~/.cache/brindle-bench)
#   BRINDLE_BENCH_RUNS   runs of each comparison (default: 5)
#   BRINDLE_BENCH_CPU    the core every command is pinned to (default: 9)
#   BRINDLE_BENCH_BASE   a git revision to compare with: it is built too, each
#                        round runs both builds in turn (which goes first
#                        alternating), and each line adds the revision's
#                        median and the median of the rounds' ratios
#                        (this tree / the revision)
#
# Needs Debian's linux-source-6.1 and time (/usr/bin/time).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
script=diff.sh
# shellcheck source=bench/linux_source.sh
source "$top/bench/linux_source.sh"
# shellcheck source=bench/median.sh
. "$top/bench/median.sh"
runs=${BRINDLE_BENCH_RUNS:-5}
cpu=${BRINDLE_BENCH_CPU:-9}
[ -x /usr/bin/time ] || { echo "diff.sh: needs /usr/bin/time (Debian package time)" >&2; exit 1; }

# shellcheck source=bench/release_build.sh
. "$top/bench/release_build.sh"
release_build diff-bench brindle brindle-diff brindle-map

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
base=${BRINDLE_BENCH_BASE:-}
if [ -n "$base" ]; then
  # The revision's sources are kept beside its build, unpacked again only
  # when the revision changes, so that the build is reused.
  commit=$(git -C "$top" rev-parse --verify "$base^{commit}")
  based=$build-base/build
  if [ "$(cat "$build-base/commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$build-base"
    mkdir -p "$build-base/source"
    git -C "$top" archive "$commit" | tar -x -C "$build-base/source"
    echo "$commit" >"$build-base/commit"
  fi
  cmake -S "$build-base/source" -B "$based" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DBRINDLE_TESTS=OFF >/dev/null
  cmake --build "$based" -j 3 --target brindle-diff brindle-map >/dev/null
fi
# The second version shares the files it does not change with the first.
cp -al "$cache/$tree" "$work/linux-new"
rm -rf "$work/linux-new/drivers/staging"
mkdir -p "$work/linux-new/drivers/fresh"
cp "$cache/$tree/kernel/sched/core.c" "$work/linux-new/drivers/fresh/core.c"
# sed reads its input to the end: head would stop sort with SIGPIPE.
find "$work/linux-new/fs" -name '*.c' | sort | sed -n '1,200p' | while read -r f; do
  cp --remove-destination "$f" "$f.tmp" && echo '/* changed */ int x;' >>"$f.tmp" && mv "$f.tmp" "$f"
done
(cd "$work" && "$build/brindle" /S "root=$cache/$tree" >/dev/null && mv brindle.log old.log)
(cd "$work" && "$build/brindle" /S root=linux-new >/dev/null && mv brindle.log new.log)
printf 'the reports: %s bytes and %s bytes, %s and %s lines\n' "$(stat -c %s "$work/old.log")" \
  "$(stat -c %s "$work/new.log")" "$(wc -l <"$work/old.log")" "$(wc -l <"$work/new.log")"

# run BUILD PROGRAM ARG...: one run of PROGRAM of BUILD, pinned; prints its
# wall time in seconds (bash's clock, to the microsecond) and peak RSS in KB.
run() {
  local dir=$1 program=$2 status start end
  shift 2
  set +e
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time" taskset -c "$cpu" "$dir/$program" "$@" >"$work/out"
  status=$?
  end=$EPOCHREALTIME
  set -e
  [ "$status" -le 1 ] || { echo "diff.sh: $program failed with status $status" >&2; exit 1; }
  # time(1) puts "Command exited with non-zero status 1" before its figure.
  echo "$start $end $(tail -n 1 "$work/time")" | awk '{ printf "%.6f %d\n", $2 - $1, $3 }'
}

# measure NAME PROGRAM ARG...: runs PROGRAM (of the build, and of the base
# revision's in turn) with ARGs. With new_only=1, the build's alone: what the
# revision cannot do.
measure() {
  local name=$1 program=$2
  shift 2
  local base=$base
  [ -z "${new_only:-}" ] || base=
  local times=() baseTimes=() ratios=() now was round
  for ((round = 1; round <= runs; round++)); do
    if [ -z "$base" ]; then
      times+=("$(run "$build" "$program" "$@")")
      continue
    fi
    if ((round % 2)); then
      now=$(run "$build" "$program" "$@")
      was=$(run "$based" "$program" "$@")
    else
      was=$(run "$based" "$program" "$@")
      now=$(run "$build" "$program" "$@")
    fi
    times+=("$now")
    baseTimes+=("$was")
    ratios+=("$(echo "${now%% *} ${was%% *}" | awk '{ printf "%.4f\n", $1 / $2 }')")
  done
  local wall peak lines
  wall=$(printf '%s\n' "${times[@]}" | cut -d ' ' -f 1 | median)
  peak=$(printf '%s\n' "${times[@]}" | cut -d ' ' -f 2 | sort -n | tail -n 1)
  lines=$(wc -l <"$work/out")
  awk -v name="$name" -v wall="$wall" -v runs="$runs" -v peak="$peak" -v out="$lines" \
    'BEGIN { printf "%-22s median %.3f s of %d runs, peak RSS %.1f MB, %d lines of output",
                    name, wall, runs, peak / 1024, out }'
  if [ -n "$base" ]; then
    awk -v was="$(printf '%s\n' "${baseTimes[@]}" | cut -d ' ' -f 1 | median)" \
      -v ratio="$(printf '%s\n' "${ratios[@]}" | median)" \
      -v low="$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)" \
      -v high="$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)" \
      'BEGIN { printf "; base %.3f s, ratio %.3f (%.3f to %.3f)", was, ratio, low, high }'
  fi
  echo
}
measure "identical, console" brindle-diff "$work/old.log" "$work/old.log"
measure "changed, console" brindle-diff "$work/old.log" "$work/new.log"
measure "changed, --all" brindle-diff --all "$work/old.log" "$work/new.log"
measure "changed, --json" brindle-diff --json "$work/old.log" "$work/new.log"
# The map of the new report alone, and coloured by the change.
measure "map" brindle-map -o "$work/page.html" "$work/new.log"
measure "map --base" brindle-map --base "$work/old.log" -o "$work/page.html" "$work/new.log"
printf 'the page with --base: %s bytes\n' "$(stat -c %s "$work/page.html")"
# The overview of the new report as text, every level and two.
new_only=1 measure "map --text" brindle-map --text "$work/new.log"
new_only=1 measure "map --text, all" brindle-map --text --depth 1000000 "$work/new.log"
