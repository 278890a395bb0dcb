#!/usr/bin/env bash
# Builds Brindle and runs every test: installs what the tests need (see
# tests/deps.sh), then the presets of CMakePresets.json (configure, build,
# test): the release build, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows build under Wine, the aarch64 build
# under qemu (its line counter also built by Clang), and a minute of fuzzing.
# The presets run side by side, each into its log in build/logs/; the Windows
# and aarch64 tests wait for the release build, whose end-to-end suite they
# run against brindle.exe and the aarch64 brindle.
#
#   BRINDLE_JOBS        parallel jobs of each preset (default: half the processors)
#   BRINDLE_DEPS=check  only says what is missing, installing nothing, and goes on
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if [ "${BRINDLE_DEPS:-install}" = check ]; then
  bash tests/deps.sh --check
else
  bash tests/deps.sh
fi

processors=$(nproc 2>/dev/null || echo 2)
jobs=${BRINDLE_JOBS:-$(( processors > 3 ? (processors + 1) / 2 : 2 ))}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs
logs=$top/build/logs
rm -rf "$logs"
mkdir -p "$logs"

# Configures, builds and tests one preset into its log; "$logs/<preset>.built"
# says its build is done, "$logs/<preset>.failed" that it failed. With a
# second argument, the tests wait until that preset is built.
preset() {
  local name=$1 after=${2:-} start=$SECONDS log=$logs/$1.log
  if cmake --preset "$name" >"$log" 2>&1 && cmake --build --preset "$name" >>"$log" 2>&1; then
    touch "$logs/$name.built"
    while [ -n "$after" ] && [ ! -e "$logs/$after.built" ]; do
      if [ -e "$logs/$after.failed" ]; then
        echo "FAILED: $name: its tests need the $after build, which failed"
        touch "$logs/$name.failed"
        return 1
      fi
      sleep 1
    done
    if ctest --preset "$name" >>"$log" 2>&1; then
      echo "passed: $name ($((SECONDS - start)) s)"
      # The fuzzer's closing figures, with the inputs each scan checked.
      [ "$name" != fuzz ] || grep -E '^(Done|stat::)|per scan' "$log" | sed 's/^[0-9]*: //' || true
      return 0
    fi
  fi
  touch "$logs/$name.failed"
  echo "FAILED: $name ($((SECONDS - start)) s); the end of $log:"
  tail -n 60 "$log"
  return 1
}

pids=()
preset release & pids+=($!)
preset windows release & pids+=($!)
preset aarch64 release & pids+=($!)
preset aarch64-clang & pids+=($!)
preset sanitize & pids+=($!)
preset fuzz & pids+=($!)
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
# One closing line over every preset's ctest run, e.g. "312 passed, 0 failed".
passed=0 failures=0
while read -r _ _ _ fails _ _ _ _ total; do
  passed=$((passed + total - fails)) failures=$((failures + fails))
done < <(cat "$logs"/*.log | grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' || true)
echo "tests: $passed passed, $failures failed"
if [ $failed -ne 0 ]; then
  echo "tests FAILED" >&2
  exit 1
fi
echo "all tests passed"
