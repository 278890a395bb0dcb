#!/usr/bin/env bash
# What the hardening flags cost the counting: the counting perftest built
# with them (the default) and without (-DBRINDLE_HARDEN=OFF), run in turn on
# one core, round after round, so both see the same machine. Prints the
# median and the best throughput of each benchmark both ways, and their
# ratios (hardened / plain).
#
#   BRINDLE_BENCH_ROUNDS  rounds, each one run of either build (default: 7)
#   BRINDLE_BENCH_CPU     the core both are pinned to (default: the last)
#   BRINDLE_BENCH_FILTER  the benchmarks (default: the in-memory ones)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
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

pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpu")
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((round = 1; round <= rounds; round++)); do
  # Which build goes first alternates, so neither always runs on a warmer core.
  order=(ON OFF)
  [ $((round % 2)) = 0 ] && order=(OFF ON)
  for harden in "${order[@]}"; do
    "${pin[@]}" "$root/hardening-$harden/bench/brindle_perftest" \
      --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
      awk -F, -v h="$harden" 'NR > 1 && $1 != "" { gsub(/"/, "", $1); print h, $1, $6 }' >>"$out"
  done
done

# The median, and the best run: on a machine shared with other work the
# best is the run least slowed by it.
printf '%-16s %10s %10s %8s %10s %10s %8s\n' \
  benchmark hardened plain ratio "best hard" "best plain" ratio
sort -k2,2 -k1,1 -k3,3g "$out" | awk '
  { v[$2 " " $1, ++n[$2 " " $1]] = $3; names[$2] = 1 }
  function median(key,   c) { c = n[key]; return c % 2 ? v[key, (c + 1) / 2] : (v[key, c / 2] + v[key, c / 2 + 1]) / 2 }
  function best(key) { return v[key, n[key]] }
  END {
    for (name in names) {
      on = median(name " ON") / 1e6; off = median(name " OFF") / 1e6
      bon = best(name " ON") / 1e6; boff = best(name " OFF") / 1e6
      printf "%-16s %10.1f %10.1f %8.4f %10.1f %10.1f %8.4f\n", name, on, off, on / off, bon, boff, bon / boff
    }
  }' | sort
echo "MB/s, $rounds runs of each build, pinned to core $cpu"
