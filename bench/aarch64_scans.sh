#!/usr/bin/env bash
# The counting throughput of the aarch64 build's line scans, NEON beside the
# scalar scan, on the kernel-like text of the counting perftest, both under
# qemu-aarch64 in one run with the repetitions interleaved. Speed under an
# emulator says little about an ARM processor; the ratio shows whether the
# NEON scan still beats the scalar one, so a fall back to testing byte by
# byte shows.
#
#   BRINDLE_BENCH_CACHE  where the arm64 Google Benchmark is unpacked
#                        (default: ~/.cache/brindle-bench)
#   BRINDLE_BENCH_RUNS   repetitions of each scan (default: 5)
#
# Google Benchmark for arm64 comes from Debian's packages libbenchmark-dev
# and libbenchmark1debian: downloaded once (dpkg takes the arm64 architecture
# for as long as the download lasts), unpacked into the cache, not installed.
# The perftest runs on it and on the cross toolchain's arm64 C and C++
# libraries.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cache=${BRINDLE_BENCH_CACHE:-$HOME/.cache/brindle-bench}/arm64
runs=${BRINDLE_BENCH_RUNS:-5}
build=$top/build/aarch64-bench
sysroot=/usr/aarch64-linux-gnu

say() { printf '%s\n' "$*" >&2; }
die() { say "aarch64_scans.sh: $*"; exit 1; }
[ "$(id -u)" = 0 ] || die "run as root: it installs and downloads Debian packages"

missing=()
command -v aarch64-linux-gnu-g++ >/dev/null || missing+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null || missing+=(qemu-user)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

lib=$cache/root/usr/lib/aarch64-linux-gnu
if [ ! -f "$lib/cmake/benchmark/benchmarkConfig.cmake" ]; then
  say "downloading Google Benchmark for arm64"
  mkdir -p "$cache/debs"
  added=0
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
    added=1
  fi
  status=0
  apt-get update -qq >/dev/null &&
    (cd "$cache/debs" && apt-get download -qq libbenchmark-dev:arm64 libbenchmark1debian:arm64 2>/dev/null) ||
    status=$?
  if [ $added = 1 ]; then
    dpkg --remove-architecture arm64
    apt-get update -qq >/dev/null || true
  fi
  [ $status = 0 ] || die "could not download libbenchmark-dev:arm64"
  for deb in "$cache"/debs/*.deb; do dpkg-deb -x "$deb" "$cache/root"; done
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/aarch64-linux-gnu.cmake" \
  -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=ON -Dbenchmark_DIR="$lib/cmake/benchmark" >/dev/null
cmake --build "$build" --target brindle_perftest >/dev/null

QEMU_LD_PREFIX=$sysroot LD_LIBRARY_PATH=$lib qemu-aarch64 "$build/bench/brindle_perftest" \
  --benchmark_filter='^KernelMix/' --benchmark_repetitions="$runs" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_counters_tabular=true 2>&1 | tee "$build/kernel_mix.txt"

# The CPU time column: qemu's own threads and the machine's other work stay
# out of it.
median() { awk -v name="KernelMix/$1_median" '$1 == name { print $4 }' "$build/kernel_mix.txt"; }
neon=$(median neon)
scalar=$(median scalar)
if [ -z "$neon" ] || [ -z "$scalar" ]; then
  die "no medians for both scans in $build/kernel_mix.txt"
fi
awk -v n="$neon" -v s="$scalar" \
  'BEGIN { printf "\nneon/scalar CPU time (medians): %.3f; NEON counts %.2f times as fast under qemu\n", n / s, s / n }'
