#!/usr/bin/env bash
# What a change did to the counting's speed: the counting perftest of a
# commit before it and of the change, run in turn on one core, round after
# round (bench/side_by_side.sh). Prints each benchmark's median throughput
# both ways and the median of the rounds' ratios (change / before).
#
#   bash bench/counting_change.sh BEFORE [AFTER]
#
# BEFORE and AFTER are commits, built from `git archive` of each; without
# AFTER the change is the work tree as it is, committed or not.
#
#   BRINDLE_BENCH_ROUNDS  rounds, each one run of either build (default: 7)
#   BRINDLE_BENCH_CPU     the core both are pinned to (default: the last)
#   BRINDLE_BENCH_FILTER  the benchmarks (default: every scan on the kernel's
#                         mix, and the lines of markers)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/median.sh
. "$top/bench/median.sh"
# shellcheck source=bench/side_by_side.sh
. "$top/bench/side_by_side.sh"
before=${1:?usage: counting_change.sh BEFORE [AFTER]}
after=${2:-}
root=${BRINDLE_BUILD_ROOT:-$top/build}
rounds=${BRINDLE_BENCH_ROUNDS:-7}
cpu=${BRINDLE_BENCH_CPU:-$(($(nproc) - 1))}
filter=${BRINDLE_BENCH_FILTER:-KernelMix|StarSlashLine|SlashStarLine}
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

# build LABEL REVISION: the perftest of REVISION (empty: the work tree) in
# $root/counting-LABEL.
build() {
  local label=$1 revision=$2 source=$top
  if [ -n "$revision" ]; then
    source=$root/counting-$label-source
    rm -rf "$source"
    mkdir -p "$source"
    git -C "$top" archive "$revision" | tar -x -C "$source"
  fi
  cmake -S "$source" -B "$root/counting-$label" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=ON >/dev/null
  cmake --build "$root/counting-$label" -j "$jobs" --target brindle_perftest >/dev/null
}
build before "$before"
build change "$after"

echo "before: $(git -C "$top" rev-parse --short "$before"), change: ${after:-the work tree}"
side_by_side "$rounds" "$cpu" "$filter" change "$root/counting-change/bench/brindle_perftest" \
  before "$root/counting-before/bench/brindle_perftest"
