#!/usr/bin/env bash
# brindle-history's whole history of each repository given: with every core
# of the machine, on one core (taskset), and with the blobs read in id order
# instead of the walk's (close to the pack's) order. The variants alternate
# within each round; the ratios are per round, their median printed with
# the middle half of the rounds, beside each variant's median time and peak
# memory, and the run's phases (BRINDLE_HISTORY_TIMES) of the last round.
#
#   bench/history.sh REPO...   each a repository (bare or not), e.g. the
#                              mirrors /work/.mirror/git+git/repo and
#                              /work/.mirror/curl+curl/repo
#   BRINDLE_BENCH_RUNS   rounds (default: 5)
#   BRINDLE_BENCH_CPU    the core of the one-core runs (default: 9)
#   BRINDLE_BENCH_BASELINE  another brindle-history (an earlier build) run with
#                        every core in the same rounds, for the ratio of the two
#
# Without a repository it says so and ends with status 0: CI has none.
set -euo pipefail

# shellcheck source=bench/history_build.sh
. "$(dirname "$0")/history_build.sh"
# shellcheck source=bench/median.sh
. "$top/bench/median.sh"
runs=${BRINDLE_BENCH_RUNS:-5}
cpu=${BRINDLE_BENCH_CPU:-9}
baseline=${BRINDLE_BENCH_BASELINE:-}
[ -x /usr/bin/time ] || { echo "history.sh: needs /usr/bin/time (Debian package time)" >&2; exit 1; }
repos=()
for repo in "$@"; do
  if git -C "$repo" rev-parse --git-dir >/dev/null 2>&1; then
    repos+=("$repo")
  else
    echo "history.sh: skipping $repo: not a git repository here"
  fi
done
program=$build/brindle-history

echo "cores: $(nproc), load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# run NAME ENV... -- PREFIX...: one timed run of the whole history.
run() {
  local name=$1
  shift
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  local binary=$program
  [ "$name" = baseline ] && binary=$baseline
  env "${env[@]}" BRINDLE_HISTORY_TIMES=1 /usr/bin/time -f '%e %M' -o "$work/time" \
    "$@" "$binary" -C "$repo" --json >"$work/out.$name" 2>"$work/phases.$name"
  read -r seconds kilobytes <"$work/time"
  echo "$name $seconds" >>"$work/seconds"
  echo "$name $((kilobytes / 1024))" >>"$work/megabytes"
  echo "$seconds"
}

for repo in "${repos[@]}"; do
  : >"$work/seconds"
  : >"$work/megabytes"
  : >"$work/ratios"
  for round in $(seq "$runs"); do
    all=$(run all --)
    one=$(run one -- taskset -c "$cpu")
    id=$(run id BRINDLE_HISTORY_ORDER=id --)
    cmp -s "$work/out.all" "$work/out.id" || { echo "history.sh: the blob order changed the output" >&2; exit 1; }
    cmp -s "$work/out.all" "$work/out.one" || { echo "history.sh: the threads changed the output" >&2; exit 1; }
    echo "one-core/all-cores $(awk -v a="$one" -v b="$all" 'BEGIN { print a / b }')" >>"$work/ratios"
    echo "id-order/walk-order $(awk -v a="$id" -v b="$all" 'BEGIN { print a / b }')" >>"$work/ratios"
    if [ -n "$baseline" ]; then
      base=$(run baseline --)
      cmp -s "$work/out.all" "$work/out.baseline" || { echo "history.sh: the baseline's output differs" >&2; exit 1; }
      echo "all-cores/baseline $(awk -v a="$all" -v b="$base" 'BEGIN { print a / b }')" >>"$work/ratios"
    fi
    echo "round $round: all cores $all s, one core $one s, id order $id s" >&2
  done
  echo "== $repo: $(git -C "$repo" rev-list --count HEAD) commits from HEAD, output $(stat -c %s "$work/out.all") bytes"
  echo "median s (middle half):"
  medians <"$work/seconds" | sed 's/^/  /'
  echo "peak MB (middle half):"
  medians <"$work/megabytes" | sed 's/^/  /'
  echo "per-round ratios (middle half):"
  medians <"$work/ratios" | sed 's/^/  /'
  echo "phases of the last round, all cores:"
  sed 's/^/  /' "$work/phases.all"
  echo "phases of the last round, one core:"
  sed 's/^/  /' "$work/phases.one"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
