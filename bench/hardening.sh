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
      awk -F, -v h="$harden" -v r="$round" 'NR > 1 && $1 != "" { gsub(/"/, "", $1); print r, h, $1, $6 }' >>"$out"
  done
done

# Each round's ratio of the two builds, so that what the machine's other
# work does from one minute to the next falls on both; the median of those.
printf '%-16s %10s %10s %8s %18s\n' benchmark hardened plain ratio "middle half"
awk '
  { x[$1 " " $2 " " $3] = $4; names[$3] = 1; rounds[$1] = 1 }
  END {
    for (name in names) for (r in rounds) {
      on = x[r " ON " name]; off = x[r " OFF " name]
      if (on == "" || off == "") continue
      print name, "ratio", on / off; print name, "ON", on / 1e6; print name, "OFF", off / 1e6
    }
  }' "$out" | medians | awk '
  { m[$1, $2] = $3; low[$1, $2] = $4; high[$1, $2] = $5; names[$1] = 1 }
  END {
    for (name in names) {
      printf "%-16s %10.1f %10.1f %8.4f    %.4f..%.4f\n", name, m[name, "ON"], m[name, "OFF"],
             m[name, "ratio"], low[name, "ratio"], high[name, "ratio"]
    }
  }' | sort
echo "MB/s (medians); ratio hardened/plain of each round: median, middle half; $rounds rounds, core $cpu"
