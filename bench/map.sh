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
#   BRINDLE_BENCH_TREE   another tree to count instead of the Linux one (e.g.
#                        /usr/include, where linux-source-6.1 is not there)
#   BRINDLE_BENCH_AGAINST  another brindle-map (an earlier build) whose pages
#                        are drawn side by side with this build's
#   BRINDLE_BENCH_BASE   with it, an older report of the tree: the pages
#                        drawn with --base compared too
#   BRINDLE_BENCH_CPUS   the cores the browser is pinned to (default: 9,10)
#
# Needs Debian's linux-source-6.1 (unless BRINDLE_BENCH_TREE), chromium,
# chromium-driver and python3-selenium.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
script=map.sh
if [ -n "${BRINDLE_BENCH_TREE:-}" ]; then
  tree_dir=$BRINDLE_BENCH_TREE
else
  # shellcheck source=bench/linux_source.sh
  source "$top/bench/linux_source.sh"
  tree_dir=$cache/$tree
fi

# shellcheck source=bench/release_build.sh
. "$top/bench/release_build.sh"
# The synthetic report's writer is among the benchmarks.
release_build map-bench brindle brindle-map map_synthetic -- -DBRINDLE_BENCH=ON
# Debian's python3, which sees Debian's selenium; pinned, so that the two
# builds' pages meet the same cores.
exec taskset -c "${BRINDLE_BENCH_CPUS:-9,10}" /usr/bin/python3 "$top/bench/map_page.py" "$build/brindle" \
  "$build/brindle-map" "$tree_dir" "${BRINDLE_BENCH_RUNS:-5}" "$build/bench/map_synthetic"
