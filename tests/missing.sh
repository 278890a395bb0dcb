# shellcheck shell=bash
# missing WHY: what a test needs is not here. The test is skipped (exit 77,
# which ctest reports as skipped), or fails where BRINDLE_REQUIRE_ALL=1 says
# that every suite must run (as CI does). Sourced by the test scripts.
missing() {
  if [ "${BRINDLE_REQUIRE_ALL:-0}" = 1 ]; then
    echo "FAILED: $1" >&2
    exit 1
  fi
  echo "SKIPPED: $1"
  exit 77
}
