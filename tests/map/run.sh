#!/usr/bin/env bash
# Runs one of the page's tests with the interpreter it needs:
#
#   run.sh node  FILE.js            the layout, in node (Debian package nodejs)
#   run.sh python FILE.py ARGS...   the page in Chromium, driven from
#                                   Debian's /usr/bin/python3 (python3-selenium)
#
# Exits 77 (skipped) when the interpreter is missing, unless
# BRINDLE_REQUIRE_ALL=1 makes that a failure.
set -euo pipefail
kind=$1
shift

# shellcheck source=tests/missing.sh
. "$(dirname "$0")/../missing.sh"

case $kind in
  node)
    node=$(command -v node || command -v nodejs || true)
    [ -n "$node" ] || missing "node not found (Debian package nodejs)"
    exec "$node" "$@"
    ;;
  python)
    # Debian's python3 sees Debian's selenium; another python3 earlier on
    # PATH does not.
    python=/usr/bin/python3
    [ -x "$python" ] || python=$(command -v python3 || true)
    [ -n "$python" ] || missing "python3 not found (Debian package python3)"
    exec "$python" "$@"
    ;;
esac
echo "run.sh: unknown kind $kind" >&2
exit 2
