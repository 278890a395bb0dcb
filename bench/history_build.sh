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
# shellcheck source=bench/release_build.sh
. "$top/bench/release_build.sh"
release_build history-bench brindle brindle-history
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
