#!/usr/bin/env bash
# The manual page renders without a single warning, names the version the
# program's banner prints (brindle-map's, brindle-diff's and brindle-history's: their
# --version), and carries the build's date.
#
#   man_test.sh MANPAGE PROGRAM [EMULATOR [ARG...]]
# Exits 77 (skipped) when mandoc or groff is missing, unless
# BRINDLE_REQUIRE_ALL=1 makes that a failure.
set -euo pipefail
page=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
emulator=("${@:3}")

# shellcheck source=tests/missing.sh
. "$(dirname "$0")/missing.sh"
command -v mandoc >/dev/null || missing "mandoc is not installed"
command -v groff >/dev/null || missing "groff is not installed"

status=0
lint=$(mandoc -T lint -W style "$page" 2>&1) || status=1
if [ -n "$lint" ] || [ $status -ne 0 ]; then
  echo "mandoc -T lint:" >&2
  echo "$lint" >&2
  status=1
fi
warnings=$(groff -man -ww -z "$page" 2>&1) || status=1
if [ -n "$warnings" ]; then
  echo "groff -man -ww:" >&2
  echo "$warnings" >&2
  status=1
fi

# .TH BRINDLE 1 date "brindle VERSION" "User Commands"
page_version=$(sed -n 's/^\.TH [^"]*"brindle \([^"]*\)".*/\1/p' "$page")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case $(basename "$program") in
  brindle-map*) banner=$("${emulator[@]}" "$program" --version | sed -n 's/^brindle-map //p') ;;
  brindle-diff*) banner=$("${emulator[@]}" "$program" --version | sed -n 's/^brindle-diff //p') ;;
  brindle-history*) banner=$("${emulator[@]}" "$program" --version | sed -n 's/^brindle-history //p') ;;
  *) banner=$(cd "$tmp" && "${emulator[@]}" "$program" | tr -d '\r' | sed -n 's/^: === Brindle v\([^ ]*\) .*/\1/p') ;;
esac
if [ -z "$page_version" ] || [ "$page_version" != "$banner" ]; then
  echo "version: manual page says '$page_version', banner says '$banner'" >&2
  status=1
fi
# Each page leads to the other program's under SEE ALSO.
case $(basename "$program") in
  brindle-map*) other=brindle ;;
  *) other='brindle\\-map' ;;
esac
if ! sed -n '/^\.SH SEE ALSO/,/^\.SH [^S]/p' "$page" | grep -q "^\.BR $other (1)"; then
  echo "SEE ALSO: no $other(1)" >&2
  status=1
fi
# The date is filled in by the build, from the newest entry of CHANGELOG.md.
page_date=$(sed -n 's/^\.TH [A-Z-]* 1 \([^ ]*\) .*/\1/p' "$page")
if ! [[ $page_date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]]; then
  echo "date: manual page says '$page_date', not YYYY-MM-DD" >&2
  status=1
fi
exit $status
