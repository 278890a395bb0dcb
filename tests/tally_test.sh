#!/usr/bin/env bash
# tests/tally.sh on logs shaped as ctest writes them: skipped tests counted
# apart from the passed ones, a failed run's tests, and a log without a
# summary (a build that failed).
#
#   bash tests/tally_test.sh
set -euo pipefail

tally=$(cd "$(dirname "$0")" && pwd)/tally.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '%s\n' \
  '      Start  1: Walk.Empty' \
  ' 1/5 Test  #1: Walk.Empty ...................   Passed    0.01 sec' \
  '' \
  '100% tests passed, 0 tests failed out of 5' \
  '' \
  'The following tests did not run:' \
  $'\t  2 - EveryScan.LineTable/neon (Skipped)' \
  $'\t 14 - Windows.RawCommandLine (Skipped)' >"$tmp/release.log"
printf '%s\n' \
  '80% tests passed, 1 tests failed out of 5' \
  '' \
  'The following tests did not run:' \
  $'\t  4 - scalar.Content.HugeFiles (Skipped)' \
  '' \
  'The following tests FAILED:' \
  $'\t  3 - Walk.Deep (Failed)' >"$tmp/sanitize.log"
printf '%s\n' 'FAILED: brindle.exe' 'ninja: build stopped: subcommand failed.' >"$tmp/windows.log"

expected='tests: 6 passed, 1 failed, 3 skipped'
actual=$(bash "$tally" "$tmp/release.log" "$tmp/sanitize.log" "$tmp/windows.log")
if [ "$actual" != "$expected" ]; then
  echo "FAILED: expected '$expected', got '$actual'" >&2
  exit 1
fi
echo "tally: $actual"
