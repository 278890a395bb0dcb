# shellcheck shell=bash
# Two builds of the counting perftest run in turn on one core, round after
# round, so both see the same machine; sourced by the bench scripts (after
# bench/median.sh):
#
#   side_by_side ROUNDS CPU FILTER A_LABEL A_PROGRAM B_LABEL B_PROGRAM
#
# prints, per benchmark, the median throughput of each (MB/s) and the median
# of the rounds' ratios A/B of their throughputs (above 1: A is faster), with
# the middle half of those.
side_by_side() {
  local rounds=$1 cpu=$2 filter=$3 a=$4 a_program=$5 b=$6 b_program=$7
  local pin=() out round label
  command -v taskset >/dev/null && pin=(taskset -c "$cpu")
  out=$(mktemp)
  for ((round = 1; round <= rounds; round++)); do
    # Which build goes first alternates, so neither always runs on a warmer core.
    local order=("$a" "$b")
    [ $((round % 2)) = 0 ] && order=("$b" "$a")
    for label in "${order[@]}"; do
      local program=$a_program
      [ "$label" = "$a" ] || program=$b_program
      "${pin[@]}" "$program" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
        awk -F, -v l="$label" -v r="$round" \
          'NR > 1 && $1 != "" { gsub(/"/, "", $1); print r, l, $1, $6 }' >>"$out"
    done
  done
  # Each round's ratio of the two builds, so that what the machine's other
  # work does from one minute to the next falls on both; the median of those.
  printf '%-20s %10s %10s %8s %18s\n' benchmark "$a" "$b" ratio "middle half"
  awk -v a="$a" -v b="$b" '
    { x[$1 " " $2 " " $3] = $4; names[$3] = 1; rounds[$1] = 1 }
    END {
      for (name in names) for (r in rounds) {
        xa = x[r " " a " " name]; xb = x[r " " b " " name]
        if (xa == "" || xb == "") continue
        print name, "ratio", xa / xb; print name, "A", xa / 1e6; print name, "B", xb / 1e6
      }
    }' "$out" | medians | awk '
    { m[$1, $2] = $3; low[$1, $2] = $4; high[$1, $2] = $5; names[$1] = 1 }
    END {
      for (name in names) {
        printf "%-20s %10.1f %10.1f %8.4f    %.4f..%.4f\n", name, m[name, "A"], m[name, "B"],
               m[name, "ratio"], low[name, "ratio"], high[name, "ratio"]
      }
    }' | sort
  echo "MB/s (medians); ratio $a/$b of each round: median, middle half; $rounds rounds, core $cpu"
  rm -f "$out"
}
