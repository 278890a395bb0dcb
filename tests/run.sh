#!/usr/bin/env bash
# Builds Brindle and runs every test: the unit and end-to-end suites on the
# release build and again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the Windows build under Wine and the aarch64 build under qemu, then a
# minute of fuzzing.
#
#   BRINDLE_REQUIRE_ALL=1  a suite that cannot run here is a failure, not a skip
#   BRINDLE_BUILD_ROOT     where the build trees go (default: ./build)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
root=${BRINDLE_BUILD_ROOT:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
skipped=()

section() { printf '\n=== %s\n' "$*"; }

skip() {
  if [ "${BRINDLE_REQUIRE_ALL:-0}" = 1 ]; then
    echo "FAILED: $1 cannot run here: $2" >&2
    exit 1
  fi
  echo "SKIPPED: $1: $2"
  skipped+=("$1 ($2)")
}

native() {
  local name=$1
  shift
  section "$name build"
  cmake -S "$top" -B "$root/$name" -G Ninja "$@" >/dev/null
  cmake --build "$root/$name" -j "$jobs"
  section "$name tests"
  ctest --test-dir "$root/$name" -j "$jobs" --output-on-failure --timeout 600
}

# brindle-map's page is tested in node and in headless Chromium (ctest's
# map_layout_js and map_browser); say here, once, why they cannot run.
page_tools() {
  local why
  command -v node >/dev/null || command -v nodejs >/dev/null ||
    skip "map layout" "node not found (Debian package nodejs)"
  if [ ! -x /usr/bin/python3 ]; then
    skip "map browser" "/usr/bin/python3 not found (Debian package python3)"
  elif ! why=$(/usr/bin/python3 "$top/tests/map/headless.py" 2>&1); then
    skip "map browser" "$why"
  fi
}
page_tools

# The release build also compiles the benchmarks, so they keep building; they
# are run by hand (build/release/bench/brindle_perftest, bench/kernel.sh).
native release -DCMAKE_BUILD_TYPE=Release -DBRINDLE_BENCH=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  native sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLE_SANITIZE=address,undefined

# The Windows build: cross-compiled with mingw-w64; its unit tests, and the
# end-to-end suite of the release build driving brindle.exe, run under Wine.
windows() {
  local cxx=x86_64-w64-mingw32-g++-posix wine=/usr/lib/wine/wine64
  if ! command -v "$cxx" >/dev/null; then
    skip windows "$cxx not found (Debian package g++-mingw-w64-x86-64-posix)"
    return
  fi
  if [ ! -x "$wine" ]; then
    skip windows "$wine not found (Debian package wine64)"
    return
  fi
  section "windows build"
  cmake -S "$top" -B "$root/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DBRINDLE_WINE="$wine" >/dev/null
  cmake --build "$root/windows" -j "$jobs"

  # A Wine prefix of the build's own, made once and reused; no display, no
  # desktop menus, no runtime downloads, the same locale on every machine.
  export WINEPREFIX=$root/windows/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  if [ ! -f "$WINEPREFIX/system.reg" ] && ! "$wine" wineboot -i >/dev/null 2>&1; then
    skip windows "wineboot could not set up $WINEPREFIX"
    return
  fi
  section "windows tests (under Wine)"
  ctest --test-dir "$root/windows" --output-on-failure --timeout 600
  BRINDLE_BIN=$root/windows/brindle.exe BRINDLE_EMULATOR=$wine \
    "$root/release/tests/e2e/brindle_e2e" --gtest_brief=1
  "$(dirname "$wine")/wineserver" -k || true
}
windows

# The aarch64 build: cross-compiled with the Debian toolchain; its unit
# tests, and the end-to-end suite of the release build driving it, run under
# qemu-user with the native build's expectations, on the arm64 C and C++
# libraries the toolchain brings.
aarch64() {
  local cxx=aarch64-linux-gnu-g++ qemu
  if ! command -v "$cxx" >/dev/null; then
    skip aarch64 "$cxx not found (Debian package g++-aarch64-linux-gnu)"
    return
  fi
  if ! qemu=$(command -v qemu-aarch64); then
    skip aarch64 "qemu-aarch64 not found (Debian package qemu-user)"
    return
  fi
  section "aarch64 build"
  cmake -S "$top" -B "$root/aarch64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/aarch64-linux-gnu.cmake" -DBRINDLE_QEMU="$qemu" >/dev/null
  cmake --build "$root/aarch64" -j "$jobs"
  section "aarch64 tests (under qemu)"
  ctest --test-dir "$root/aarch64" --output-on-failure --timeout 600
  # The end-to-end suite once with each line scan of the build forced, the
  # two side by side: under the emulator each takes a minute and more.
  local scan pids=() failed=0
  for scan in neon scalar; do
    QEMU_LD_PREFIX=/usr/aarch64-linux-gnu BRINDLE_SCAN=$scan BRINDLE_BIN=$root/aarch64/brindle BRINDLE_EMULATOR=$qemu \
      "$root/release/tests/e2e/brindle_e2e" --gtest_brief=1 >"$root/aarch64/e2e-$scan.txt" 2>&1 &
    pids+=($!)
  done
  for scan in neon scalar; do
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    section "aarch64 end-to-end, BRINDLE_SCAN=$scan (under qemu)"
    cat "$root/aarch64/e2e-$scan.txt"
  done
  if [ $failed -ne 0 ]; then
    echo "FAILED: the end-to-end suite on the aarch64 build" >&2
    exit 1
  fi
}
aarch64

# The fuzz target over the line counter (clang's libFuzzer): a minute on a
# copy of the corpus in fuzz/corpus, so the run does not grow the repository.
fuzz() {
  local cxx
  cxx=$(command -v clang++ || command -v clang++-14 || true)
  if [ -z "$cxx" ]; then
    skip fuzz "clang++ not found (Debian package clang)"
    return
  fi
  mkdir -p "$root/fuzz"
  if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
      "$cxx" -fsanitize=fuzzer -x c++ - -o "$root/fuzz/probe" 2>/dev/null; then
    skip fuzz "clang++ cannot link libFuzzer (Debian package libclang-rt-14-dev)"
    return
  fi
  section "fuzz build"
  CXX=$cxx cmake -S "$top" -B "$root/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRINDLE_FUZZ=ON -DBRINDLE_TESTS=OFF >/dev/null
  cmake --build "$root/fuzz" -j "$jobs" --target line_counter_fuzz
  section "fuzz (60 s)"
  rm -rf "$root/fuzz/corpus"
  cp -r "$top/fuzz/corpus" "$root/fuzz/corpus"
  if ! "$root/fuzz/fuzz/line_counter_fuzz" -max_total_time=60 -print_final_stats=1 \
      -artifact_prefix="$root/fuzz/" "$root/fuzz/corpus" >"$root/fuzz/fuzz.log" 2>&1; then
    tail -n 40 "$root/fuzz/fuzz.log"
    echo "FAILED: the fuzzer found an input that breaks the line counter (see $root/fuzz/)" >&2
    exit 1
  fi
  tail -n 12 "$root/fuzz/fuzz.log"
}
fuzz

section "summary"
if [ ${#skipped[@]} -gt 0 ]; then
  printf 'skipped: %s\n' "${skipped[@]}"
fi
echo "all tests passed"
