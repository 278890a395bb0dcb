# shellcheck shell=bash
# What the brindle-history benchmarks share, sourced by them: with no repository
# among their arguments they say so and stop, with status 0; otherwise brindle
# and brindle-history are built for release in $build (BRINDLE_BUILD_ROOT,
# default build/, then history-bench), and $work is a directory of their own,
# removed when they end.
if [ $# = 0 ]; then
  echo "${0##*/}: no repository given (e.g. bare clones of git/git and curl); nothing done"
  exit 0
fi
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BRINDLE_BUILD_ROOT:-$top/build}/history-bench
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRINDLE_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target brindle brindle-history >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
