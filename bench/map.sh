#!/usr/bin/env bash
# brindle-map on the Linux 6.1 source tree: the time to write the page beside
# brindle's own run, the page's size, and its first view and zooms in
# headless Chromium (bench/map_page.py); then brindle-map's time, peak memory
# and first view on a synthetic report of 1,000,000 modules in 100,000
# directories (bench/map_synthetic.cc).
#
#   BRINDLE_BENCH_CACHE  where the tree is unpacked and reused, the same as
#                        bench/kernel.sh's (default: ~/.cache/brindle-bench)
#   BRINDLE_BENCH_RUNS   rounds of brindle and brindle-map (default: 5)
#   BRINDLE_BENCH_JOBS   build jobs (default: 3)
#
# Needs Debian's linux-source-6.1, chromium, chromium-driver and
# python3-selenium.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
script=map.sh
# shellcheck source=bench/linux_source.sh
source "$top/bench/linux_source.sh"

build=${BRINDLE_BUILD_ROOT:-$top/build}/map-bench
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# The synthetic report's writer is among the benchmarks.
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=ON >/dev/null
cmake --build "$build" -j "${BRINDLE_BENCH_JOBS:-3}" --target brindle brindle-map map_synthetic >/dev/null
# Debian's python3, which sees Debian's selenium.
exec /usr/bin/python3 "$top/bench/map_page.py" "$build/brindle" "$build/brindle-map" \
  "$cache/$tree" "${BRINDLE_BENCH_RUNS:-5}" "$build/bench/map_synthetic"
