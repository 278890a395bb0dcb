#!/usr/bin/env bash
# Exactness of brindle-history on real histories: for commits chosen at
# random (seeded; the seed is printed, and BRINDLE_BENCH_SEED gives it back),
# `brindle-history report C` must be byte for byte what brindle /S writes in
# `git archive C | tar -x`, its console output and its log (-o) both, and
# the whole history's series (brindle-history --skip-missing, once per
# repository) at those commits must be those reports' rows
# (bench/history_series.py).
#
#   bench/history_exact.sh REPO...   e.g. bare clones of git/git and curl
#
#   BRINDLE_BENCH_SEED     the seed (default: from the clock)
#   BRINDLE_BENCH_COMMITS  commits of each repository (default: 100)
#
# A commit whose objects the repository lacks (a partial clone) cannot be
# checked out: it is counted apart, and the report must say so too.
# Exit status 1 when any report differs.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
seed=${BRINDLE_BENCH_SEED:-$(date +%s)}
commits=${BRINDLE_BENCH_COMMITS:-100}
# shellcheck source=bench/history_build.sh
. "$top/bench/history_build.sh"
echo "seed $seed (BRINDLE_BENCH_SEED=$seed repeats this run)"
failed=0
for repo in "$@"; do
  if ! git -C "$repo" rev-parse --verify -q HEAD >/dev/null; then
    echo "history_exact.sh: $repo is not a repository with a HEAD; skipped"
    continue
  fi
  # The same seed picks the same commits of the same history (sed, not head,
  # reads to the end: sort must not meet a closed pipe).
  git -C "$repo" rev-list HEAD |
    awk -v seed="$seed" 'BEGIN { srand(seed) } { printf "%.9f %s\n", rand(), $0 }' |
    sort | sed -n "1,${commits}p" | cut -d " " -f 2 >"$work/commits"
  same=0 differ=0 missing=0
  "$build/brindle-history" -C "$repo" --json --skip-missing -o "$work/history.json"
  rm -rf "$work/reports" && mkdir "$work/reports"
  checked=()
  while read -r commit; do
    rm -rf "$work/checkout" && mkdir "$work/checkout"
    # No lazy fetch of what a partial clone lacks: the network is not asked.
    if ! GIT_NO_LAZY_FETCH=1 git -C "$repo" -c remote.origin.promisor=false archive "$commit" \
      2>/dev/null | tar -x -C "$work/checkout" 2>/dev/null; then
      if "$build/brindle-history" -C "$repo" report "$commit" >/dev/null 2>"$work/err" ||
        ! grep -q 'is missing' "$work/err"; then
        echo "$repo $commit: git archive failed, but the report did not find an object missing"
        differ=$((differ + 1))
      else
        missing=$((missing + 1))
      fi
      continue
    fi
    (cd "$work/checkout" && "$build/brindle" /S >"$work/brindle.out" && mv brindle.log "$work/brindle.log")
    "$build/brindle-history" -C "$repo" report "$commit" >"$work/history.out"
    "$build/brindle-history" -C "$repo" report -o "$work/history.log" "$commit"
    if cmp -s "$work/brindle.out" "$work/history.out" && cmp -s "$work/brindle.log" "$work/history.log"; then
      same=$((same + 1))
      cp "$work/history.out" "$work/reports/$commit"
      checked+=("$commit" "$work/reports/$commit")
    else
      echo "$repo $commit: the reports differ"
      diff "$work/brindle.out" "$work/history.out" | head -n 10 || true
      differ=$((differ + 1))
    fi
  done <"$work/commits"
  echo "$repo: $same of $(wc -l <"$work/commits") commits byte-identical, $differ differ, $missing with objects missing"
  [ "$differ" = 0 ] || failed=1
  if python3 "$top/bench/history_series.py" "$work/history.json" "${checked[@]}"; then
    echo "$repo: the history's series equal the rows of those $same reports"
  else
    failed=1
  fi
done
exit "$failed"
