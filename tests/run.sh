#!/usr/bin/env bash
# Builds Brindle and runs every test: installs what the tests need (see
# tests/deps.sh), then the presets of CMakePresets.json side by side, each
# into its log in build/logs/: the release build, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, the aarch64 line counter
# built by Clang, and a minute of fuzzing, each by its workflow preset; and
# the Windows build under Wine and the aarch64 build under qemu, which run the
# release build's end-to-end suite against brindle.exe and the aarch64
# brindle, so their tests start once both their own build and the release
# build are done. That ordering is what a workflow preset cannot say.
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

declare -A task_of started built
failed=0

# start <task> <preset> <command...>: runs the command in the background
# into the preset's log.
start() {
  local task=$1 name=$2
  shift 2
  "$@" >>"$logs/$name.log" 2>&1 &
  task_of[$!]="$task $name"
}
build() { cmake --preset "$1" && cmake --build --preset "$1"; }

passed() {
  echo "passed: $1 ($((SECONDS - ${started[$1]})) s)"
  # The fuzzer's closing figures, with the inputs each scan checked.
  [ "$1" != fuzz ] || grep -E '^(Done|stat::)|per scan' "$logs/fuzz.log" | sed 's/^[0-9]*: //' || true
}
failure() {
  failed=1
  echo "FAILED: $1 ($((SECONDS - ${started[$1]})) s); the end of $logs/$1.log:"
  tail -n 60 "$logs/$1.log"
}

for name in release windows aarch64; do
  started[$name]=$SECONDS
  start build "$name" build "$name"
done
for name in sanitize aarch64-clang fuzz; do
  started[$name]=$SECONDS
  start workflow "$name" cmake --workflow --preset "$name"
done

# Each task that ends starts what waited for it.
while [ ${#task_of[@]} -gt 0 ]; do
  status=0
  wait -n -p ended || status=$?
  read -r task name <<<"${task_of[$ended]}"
  unset "task_of[$ended]"
  case $task in
    build)
      if [ $status -ne 0 ]; then
        failure "$name"
        built[$name]=failed
      else
        built[$name]=yes
        [ "$name" != release ] || start test release ctest --preset release
      fi
      for cross in windows aarch64; do
        if [ "${built[$cross]:-}" = yes ] && [ "${built[release]:-}" = yes ]; then
          built[$cross]=testing
          start test "$cross" ctest --preset "$cross"
        elif [ "${built[$cross]:-}" = yes ] && [ "${built[release]:-}" = failed ]; then
          built[$cross]=skipped
          failed=1
          echo "FAILED: $cross: its tests need the release build, which failed"
        fi
      done
      ;;
    test | workflow)
      if [ $status -eq 0 ]; then passed "$name"; else failure "$name"; fi
      ;;
  esac
done

# One closing line over every preset's ctest summary, the skipped tests
# apart (tests/tally.sh), e.g. "tests: 912 passed, 0 failed, 34 skipped".
bash tests/tally.sh "$logs"/*.log
if [ $failed -ne 0 ]; then
  echo "tests FAILED" >&2
  exit 1
fi
echo "all tests passed"
