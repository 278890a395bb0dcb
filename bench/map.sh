#!/usr/bin/env bash
# brindle-map on the Linux 6.1 source tree: the time to write the page beside
# brindle's own run, the page's size, and its first view and zooms in
# headless Chromium (bench/map_page.py).
#
#   BRINDLE_BENCH_CACHE  where the tree is unpacked and reused, the same as
#                        bench/kernel.sh's (default: ~/.cache/brindle-bench)
#   BRINDLE_BENCH_RUNS   rounds of brindle and brindle-map (default: 5)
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
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRINDLE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target brindle brindle-map >/dev/null
# Debian's python3, which sees Debian's selenium.
exec /usr/bin/python3 "$top/bench/map_page.py" "$build/brindle" "$build/brindle-map" \
  "$cache/$tree" "${BRINDLE_BENCH_RUNS:-5}"
