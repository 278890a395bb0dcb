#!/usr/bin/env bash
# Brindle side by side with `wc -l`, cloc and SLOCCount's C counter on the C
# and C++ files of the Linux 6.1 source tree, one core, and with the least
# any of them must do: bench/io_floor, which only opens, fstats, reads to the
# size and closes the same files in the same order.
#
#   BRINDLE_BENCH_CACHE  where the tree is unpacked and reused
#                        (default: ~/.cache/brindle-bench)
#   BRINDLE_BENCH_RUNS   timed rounds (default: 7)
#   BRINDLE_BENCH_CPU    the core every command is pinned to (default: the last)
#   BRINDLE_BENCH_CLOC=0 leaves cloc out (it takes about two minutes)
#   BRINDLE_BENCH_COLD=0 leaves the cold runs out
#   BRINDLE_JOBS         parallel jobs of the build (default: every processor)
#
# Every tool reads exactly the files Brindle counts: the eight default
# patterns (letters in any case), regular files and links to regular files,
# in the root and in every directory below that has no "." in its name and is
# not a link; wc and the floor get them in the order Brindle opens them.
#
# Warm: the page cache holds every file. Cold: before each run the system's
# caches are dropped (as root: sync and 3 into /proc/sys/vm/drop_caches, so
# directories and inodes are read from the disk too; otherwise every file's
# pages alone, by posix_fadvise DONTNEED, which needs no privilege). Each
# round runs every command once warm and then once cold, one after the
# other, so a load that comes and goes on the machine falls on all of them
# alike, and a round's cold run is set against its own warm one; the tables
# give medians over the rounds. cloc and SLOCCount run
# once, warm. Peak memory is the maximum resident set size that
# /usr/bin/time reports for one more run.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/median.sh
. "$top/bench/median.sh"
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
[ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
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

# shellcheck source=bench/release_build.sh
. "$top/bench/release_build.sh"
say "building Brindle and io_floor (Release) in ${BRINDLE_BUILD_ROOT:-$top/build}/kernel-bench"
BRINDLE_BENCH_JOBS=${BRINDLE_JOBS:-$(nproc)} release_build kernel-bench brindle io_floor -- -DBRINDLE_BENCH=ON
brindle=$build/brindle
floor=$build/bench/io_floor

# Everything runs in the cache, so every path is relative to it and the
# report (and brindle.log) do not depend on where the cache is.
cd "$cache"
find "$tree" -type d -name '*.*' ! -path "$tree" -prune -o \
  \( -type f -o -type l -xtype f \) \
  \( -iname '*.cpp' -o -iname '*.cxx' -o -iname '*.c' -o -iname '*.cc' \
  -o -iname '*.h' -o -iname '*.hh' -o -iname '*.hxx' -o -iname '*.hpp' \) \
  -print0 >found0
"$floor" --order found0 >files0
tr '\0' '\n' <files0 >files
nfiles=$(tr -cd '\0' <files0 | wc -c)
bytes=$(du -cbLl --files0-from=files0 | tail -n 1 | cut -f 1)

pin=(taskset -c "$cpu")
brindle_cmd="${pin[*]} $brindle /S root=$tree"
wc_cmd="${pin[*]} wc -l --files0-from=files0"
floor_cmd="${pin[*]} $floor files0"
# The floor with the window Brindle opens ahead: 32 files.
window=32
ahead_cmd="${pin[*]} $floor --ahead $window files0"
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
  drop_cmd="sh -c 'sync; echo 3 >/proc/sys/vm/drop_caches'"
  dropped="every cache dropped (drop_caches)"
else
  drop_cmd="$floor --drop files0"
  dropped="every file's pages dropped (POSIX_FADV_DONTNEED; directories stay cached)"
fi

# Appends one line per command to rounds.csv: mode,name,wall,user,system.
round() {
  local mode=$1
  shift
  hyperfine -N --style none --runs 1 --export-csv round.csv "$@" >/dev/null 2>&1 ||
    die "a $mode run failed"
  awk -F, -v mode="$mode" 'NR > 1 { print mode "," $1 "," $2 "," $5 "," $6 }' round.csv >>rounds.csv
}

say "$runs rounds of brindle, wc and io_floor on core $cpu, warm and then cold ($dropped)"
"$brindle" /S root=$tree >report.txt
: >rounds.csv
for ((r = 1; r <= runs; r++)); do
  xargs -0 cat <files0 >/dev/null
  round warm -n brindle "$brindle_cmd" -n wc "$wc_cmd" -n floor "$floor_cmd"
  if [ "${BRINDLE_BENCH_COLD:-1}" != 0 ]; then
    round cold --prepare "$drop_cmd" -n brindle "$brindle_cmd" -n wc "$wc_cmd" \
      -n floor "$floor_cmd" -n "floor-ahead$window" "$ahead_cmd"
  fi
done
"$floor" files0  # warm again for what follows

# The median of one column (3 wall, 4 user, 5 system) of a mode's command.
column_median() {
  awk -F, -v m="$1" -v n="$2" -v c="$3" '$1 == m && $2 == n { print $c }' rounds.csv | median
}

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
results+=("$(measure floor /dev/null "$floor" files0)")
if [ "${BRINDLE_BENCH_CLOC:-1}" != 0 ]; then
  say "cloc, once"
  results+=("$(measure cloc /dev/null cloc --list-file=files --quiet)")
fi
if command -v c_count >/dev/null; then
  say "SLOCCount's c_count, once"
  results+=("$(measure sloccount /dev/null c_count -f files)")
fi

echo
echo "Linux 6.1: $nfiles files, $bytes bytes; one core (taskset -c $cpu)"
echo "brindle console output: $(sha256sum <report.txt | cut -d ' ' -f 1) (sha256)"
echo
printf '%-14s %-5s %8s %8s %8s %12s  %s\n' tool cache "wall s" "user s" "sys s" "peak RSS MB" measured
modes=(warm)
[ "${BRINDLE_BENCH_COLD:-1}" != 0 ] && modes+=(cold)
for mode in "${modes[@]}"; do
  for line in "${results[@]}" "floor-ahead$window - - - -"; do
    read -r name wall user sys rss <<<"$line"
    case $name in
      brindle | wc | floor | floor-ahead*)
        [ -n "$(column_median "$mode" "$name" 3)" ] || continue
        peak=-
        [ "$mode" = warm ] && [ "$rss" != - ] && peak=$(printf '%.1f' "$(div "$rss" 1024)")
        printf '%-14s %-5s %8.3f %8.3f %8.3f %12s  %s\n' "$name" "$mode" \
          "$(column_median "$mode" "$name" 3)" "$(column_median "$mode" "$name" 4)" \
          "$(column_median "$mode" "$name" 5)" "$peak" "median of $runs rounds" ;;
      *)
        [ "$mode" = warm ] || continue
        printf '%-14s %-5s %8.3f %8.3f %8.3f %12.1f  %s\n' "$name" "$mode" "$wall" "$user" \
          "$sys" "$(div "$rss" 1024)" "one run" ;;
    esac
  done
done

# The median over the rounds of the ratio of two commands' wall times in
# the same round, warm or cold (or of one command cold against warm, with
# mode "cold/warm"): a load that comes and goes falls on both.
ratio() {
  local ma=${1%/*} mb=${1#*/}
  awk -F, -v ma="$ma" -v mb="$mb" -v a="$2" -v b="$3" '
    $1 == ma && $2 == a { x[++i] = $3 }
    $1 == mb && $2 == b { y[++j] = $3 }
    END { for (k = 1; k <= i && k <= j; k++) print x[k] / y[k] }' rounds.csv | median
}
echo
printf '%-24s %8s %8s  %s\n' "wall time ratio" warm cold "(median of the rounds' ratios)"
row() {
  local cold=-
  [ "${BRINDLE_BENCH_COLD:-1}" != 0 ] && cold=$(printf '%.2f' "$(ratio cold "$2" "$3")")
  printf '%-24s %8.2f %8s\n' "$1" "$(ratio warm "$2" "$3")" "$cold"
}
row "brindle / floor" brindle floor
row "brindle / wc -l" brindle wc
row "wc -l / floor" wc floor
if [ "${BRINDLE_BENCH_COLD:-1}" != 0 ]; then
  cold_only() { printf '%-24s %8s %8.2f\n' "$1" - "$2"; }
  cold_only "brindle / floor-ahead$window" "$(ratio cold brindle "floor-ahead$window")"
  cold_only "floor-ahead$window / floor" "$(ratio cold "floor-ahead$window" floor)"
  echo
  printf '%-24s %8s  %s\n' "cold / warm" "" "(each round's cold run over its warm one)"
  printf '%-24s %8.2f\n' brindle "$(ratio cold/warm brindle brindle)"
  printf '%-24s %8.2f\n' "floor-ahead$window" "$(ratio cold/warm "floor-ahead$window" floor)"
  printf '%-24s %8.2f\n' "wc -l" "$(ratio cold/warm wc wc)"
fi
brindle_wall=$(column_median warm brindle 3)
for line in "${results[@]}"; do
  read -r name wall _ <<<"$line"
  case $name in
    cloc | sloccount)
      printf '%-24s %8.1f %8s  (its one run over the median of brindle)\n' "$name / brindle" \
        "$(div "$wall" "$brindle_wall")" - ;;
  esac
done
