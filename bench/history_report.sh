#!/usr/bin/env bash
# brindle-history report of a repository's HEAD against brindle /S in a
# checkout of the same commit (git archive HEAD | tar -x), both warm, round
# after round on the same cores, which one goes first alternating. Each
# round takes the median of a few runs of each; the script prints the median
# time of each and the median of the rounds' ratios (report / brindle).
#
#   bench/history_report.sh REPO...   e.g. a bare clone of git/git
#
#   BRINDLE_BENCH_ROUNDS  rounds (default: 9)
#   BRINDLE_BENCH_RUNS    runs of each program in a round (default: 5)
#   BRINDLE_BENCH_CPUS    the cores both are pinned to (default: 0-7)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/median.sh
. "$top/bench/median.sh"
rounds=${BRINDLE_BENCH_ROUNDS:-9}
runs=${BRINDLE_BENCH_RUNS:-5}
cpus=${BRINDLE_BENCH_CPUS:-0-7}
# shellcheck source=bench/history_build.sh
. "$top/bench/history_build.sh"
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpus")

# seconds COMMAND...: the wall time of one run, in seconds.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }'
}

for repo in "$@"; do
  if ! git -C "$repo" rev-parse --verify -q HEAD >/dev/null; then
    echo "history_report.sh: $repo is not a repository with a HEAD; skipped"
    continue
  fi
  checkout=$work/checkout
  rm -rf "$checkout" && mkdir "$checkout"
  git -C "$repo" archive HEAD | tar -x -C "$checkout"
  (cd "$checkout" && "${pin[@]}" "$build/brindle" /S >"$work/brindle.out")
  "${pin[@]}" "$build/brindle-history" -C "$repo" report >"$work/history.out"
  cmp -s "$work/brindle.out" "$work/history.out" ||
    { echo "history_report.sh: the reports of $repo differ" >&2; exit 1; }
  : >"$work/times"
  for ((round = 1; round <= rounds; round++)); do
    order=(brindle history)
    [ $((round % 2)) = 0 ] && order=(history brindle)
    for program in "${order[@]}"; do
      for _ in $(seq "$runs"); do
        if [ "$program" = brindle ]; then
          t=$(cd "$checkout" && seconds "${pin[@]}" "$build/brindle" /S)
        else
          t=$(seconds "${pin[@]}" "$build/brindle-history" -C "$repo" report)
        fi
        echo "$round $program $t" >>"$work/times"
      done
    done
  done
  # Each round's medians, their ratio, and the medians over the rounds.
  awk '{ print $1 " " $2, $3 }' "$work/times" | medians | awk '
    { t[$1, $2] = $3; rounds[$1] = 1 }
    END { for (r in rounds) { print "brindle", t[r, "brindle"]; print "history", t[r, "history"]
                              print "ratio", t[r, "history"] / t[r, "brindle"] } }' |
    medians | awk -v repo="$repo" -v rounds="$rounds" -v runs="$runs" -v cpus="$cpus" '
    { m[$1] = $2; low[$1] = $3; high[$1] = $4 }
    END {
      printf "%s: %d rounds of %d runs each on cores %s\n", repo, rounds, runs, cpus
      printf "  brindle /S in a checkout    median %.1f ms\n", m["brindle"] * 1000
      printf "  brindle-history report      median %.1f ms\n", m["history"] * 1000
      printf "  report / brindle            median %.2f (middle half %.2f..%.2f)\n",
             m["ratio"], low["ratio"], high["ratio"]
    }'
done
