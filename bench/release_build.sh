# shellcheck shell=bash
# The release build a benchmark times, sourced by the bench scripts:
#
#   release_build NAME TARGET... [-- CMAKE-OPTION...]
#
# configures the checkout $top for release, without the tests, in
# ${BRINDLE_BUILD_ROOT:-$top/build}/NAME (with Ninja where there is one),
# builds the TARGETs there, and sets $build to that directory.
#   BRINDLE_BENCH_JOBS   the build's jobs (default: 3)
release_build() {
  local name=$1
  shift
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    targets+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  build=${BRINDLE_BUILD_ROOT:-$top/build}/$name
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRINDLE_TESTS=OFF \
    "$@" >/dev/null
  cmake --build "$build" -j "${BRINDLE_BENCH_JOBS:-3}" --target "${targets[@]}" >/dev/null
}
