#!/usr/bin/env bash
# The test command's closing line over the ctest logs of its presets:
#
#   tally.sh LOG...   prints "tests: P passed, F failed, S skipped"
#
# ctest's summary ("97% tests passed, 1 tests failed out of 40") counts a
# skipped test (GTEST_SKIP, or a script's exit status 77) among the passed
# ones; it lists each below the summary, "<number> - <name> (Skipped)", and
# those are counted apart. A log without a summary adds nothing.
set -euo pipefail
passed=0 failed=0 skipped=0
for log in "$@"; do
  while read -r _ _ _ fails _ _ _ _ total; do
    passed=$((passed + total - fails)) failed=$((failed + fails))
  done < <(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$log" || true)
  skips=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true)
  passed=$((passed - skips)) skipped=$((skipped + skips))
done
echo "tests: $passed passed, $failed failed, $skipped skipped"
