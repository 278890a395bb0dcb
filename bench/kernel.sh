#!/usr/bin/env bash
# Brindle side by side with `wc -l`, cloc and SLOCCount's C counter on the C
# and C++ files of the Linux 6.1 source tree, one core, warm page cache.
#
#   BRINDLE_BENCH_CACHE  where the tree is unpacked and reused
#                        (default: ~/.cache/brindle-bench)
#   BRINDLE_BENCH_RUNS   timed runs of brindle and wc (default: 7)
#   BRINDLE_BENCH_CPU    the core every command is pinned to (default: the last)
#   BRINDLE_BENCH_CLOC=0 leaves cloc out (it takes about two minutes)
#
# Every tool reads exactly the files Brindle counts: the eight default
# patterns (letters in any case), regular files and links to regular files,
# in the root and in every directory below that has no "." in its name and is
# not a link. Brindle and wc are timed by hyperfine (median wall time of
# several runs, mean user time); cloc and SLOCCount run once. Peak memory is
# the maximum resident set size that /usr/bin/time reports for one more run.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cache=${BRINDLE_BENCH_CACHE:-$HOME/.cache/brindle-bench}
runs=${BRINDLE_BENCH_RUNS:-7}
cpu=${BRINDLE_BENCH_CPU:-$(($(nproc) - 1))}
tarball=/usr/src/linux-source-6.1.tar.xz
tree=linux-source-6.1

div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }
say() { printf '%s\n' "$*" >&2; }
die() { say "kernel.sh: $*"; exit 1; }

# Debian packages, installed as root or through sudo when missing.
install() {
  local run=()
  if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null || die "needs the Debian packages $*; install them as root"
    run=(sudo)
  fi
  say "installing $*"
  "${run[@]}" apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y -qq "$@" >/dev/null
}

missing=()
[ -f "$tarball" ] || missing+=(linux-source-6.1)
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
command -v taskset >/dev/null || missing+=(util-linux)
command -v cmake >/dev/null || missing+=(cmake)
if [ "${BRINDLE_BENCH_CLOC:-1}" != 0 ] && ! command -v cloc >/dev/null; then missing+=(cloc); fi
if [ ${#missing[@]} -gt 0 ]; then install "${missing[@]}"; fi

# The tree, unpacked once; the marker says the unpacking was complete.
mkdir -p "$cache"
if [ ! -f "$cache/$tree.unpacked" ]; then
  say "unpacking $tarball into $cache"
  rm -rf "${cache:?}/$tree"
  tar -xJf "$tarball" -C "$cache"
  touch "$cache/$tree.unpacked"
fi

build=${BRINDLE_BUILD_ROOT:-$top/build}/kernel-bench
say "building Brindle (Release) in $build"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target brindle >/dev/null
brindle=$build/brindle

# Everything runs in the cache, so every path is relative to it and the
# report (and brindle.log) do not depend on where the cache is.
cd "$cache"
find "$tree" -type d -name '*.*' ! -path "$tree" -prune -o \
  \( -type f -o -type l -xtype f \) \
  \( -iname '*.cpp' -o -iname '*.cxx' -o -iname '*.c' -o -iname '*.cc' \
  -o -iname '*.h' -o -iname '*.hh' -o -iname '*.hxx' -o -iname '*.hpp' \) \
  -print0 >files0
tr '\0' '\n' <files0 >files
nfiles=$(tr -cd '\0' <files0 | wc -c)
bytes=$(du -cbLl --files0-from=files0 | tail -n 1 | cut -f 1)

pin=(taskset -c "$cpu")
brindle_cmd="${pin[*]} $brindle /S root=$tree"
wc_cmd="${pin[*]} wc -l --files0-from=files0"

say "warming the page cache, then $runs timed runs each of brindle and wc on core $cpu"
"$brindle" /S root=$tree >report.txt
xargs -0 cat <files0 >/dev/null
hyperfine -N --style basic --warmup 1 --runs "$runs" --export-csv hyperfine.csv \
  -n brindle "$brindle_cmd" -n wc "$wc_cmd" >&2

# name wall user system peak-KB, from one run under /usr/bin/time.
measure() {
  local name=$1 out=$2
  shift 2
  /usr/bin/time -o time.txt -f '%e %U %S %M' "${pin[@]}" "$@" >"$out" 2>/dev/null ||
    die "$name failed"
  read -r wall user sys rss <time.txt
  printf '%s %s %s %s %s\n' "$name" "$wall" "$user" "$sys" "$rss"
}

results=()
results+=("$(measure brindle report.txt "$brindle" /S root=$tree)")
results+=("$(measure wc /dev/null wc -l --files0-from=files0)")
if [ "${BRINDLE_BENCH_CLOC:-1}" != 0 ]; then
  say "cloc, once"
  results+=("$(measure cloc /dev/null cloc --list-file=files --quiet)")
fi
if command -v c_count >/dev/null; then
  say "SLOCCount's c_count, once"
  results+=("$(measure sloccount /dev/null c_count -f files)")
fi

median() { awk -F, -v n="$1" '$1 == n { print $4 }' hyperfine.csv; }
meanuser() { awk -F, -v n="$1" '$1 == n { print $5 }' hyperfine.csv; }
meansys() { awk -F, -v n="$1" '$1 == n { print $6 }' hyperfine.csv; }

echo
echo "Linux 6.1: $nfiles files, $bytes bytes; one core (taskset -c $cpu), warm page cache"
echo "brindle console output: $(sha256sum <report.txt | cut -d ' ' -f 1) (sha256)"
echo
printf '%-10s %10s %10s %10s %12s  %s\n' tool "wall s" "user s" "sys s" "peak RSS MB" measured
for line in "${results[@]}"; do
  read -r name wall user sys rss <<<"$line"
  if [ "$name" = brindle ] || [ "$name" = wc ]; then
    printf '%-10s %10.3f %10.3f %10.3f %12.1f  %s\n' "$name" "$(median "$name")" \
      "$(meanuser "$name")" "$(meansys "$name")" "$(div "$rss" 1024)" \
      "median of $runs runs (user, sys: mean)"
  else
    printf '%-10s %10.3f %10.3f %10.3f %12.1f  %s\n' "$name" "$wall" "$user" "$sys" \
      "$(div "$rss" 1024)" "one run"
  fi
done

brindle_wall=$(median brindle)
echo
printf '%-18s %6.2f  (median wall times)\n' brindle/wc "$(div "$brindle_wall" "$(median wc)")"
for line in "${results[@]}"; do
  read -r name wall _ <<<"$line"
  case $name in
    cloc | sloccount)
      printf '%-18s %6.1f  (its one run over the median of brindle)\n' "$name/brindle" \
        "$(div "$wall" "$brindle_wall")" ;;
  esac
done
