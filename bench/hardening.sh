#!/usr/bin/env bash
# What the hardening flags cost the counting: the counting perftest built
# with them (the default) and without (-DBRINDLE_HARDEN=OFF), run in turn on
# one core, round after round, so both see the same machine. Prints each
# benchmark's median throughput both ways and the median of the rounds'
# ratios (hardened / plain).
#
#   BRINDLE_BENCH_ROUNDS  rounds, each one run of either build (default: 7)
#   BRINDLE_BENCH_CPU     the core both are pinned to (default: the last)
#   BRINDLE_BENCH_FILTER  the benchmarks (default: the in-memory ones)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/median.sh
. "$top/bench/median.sh"
# shellcheck source=bench/side_by_side.sh
. "$top/bench/side_by_side.sh"
root=${BRINDLE_BUILD_ROOT:-$top/build}
rounds=${BRINDLE_BENCH_ROUNDS:-7}
cpu=${BRINDLE_BENCH_CPU:-$(($(nproc) - 1))}
filter=${BRINDLE_BENCH_FILTER:-CLikeBuffer|StarSlashLine|SlashStarLine}
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

for harden in ON OFF; do
  cmake -S "$top" -B "$root/hardening-$harden" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=ON -DBRINDLE_HARDEN=$harden >/dev/null
  cmake --build "$root/hardening-$harden" -j "$jobs" --target brindle_perftest >/dev/null
done

side_by_side "$rounds" "$cpu" "$filter" hardened "$root/hardening-ON/bench/brindle_perftest" \
  plain "$root/hardening-OFF/bench/brindle_perftest"
