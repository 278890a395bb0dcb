#!/usr/bin/env bash
# The linters and the formatter over the files git tracks, one a call:
#
#   lint.sh format            clang-format --dry-run -Werror on the C++ files
#   lint.sh tidy BUILD_DIR    clang-tidy (.clang-tidy) on src/, with BUILD_DIR's
#                             compile_commands.json
#   lint.sh shell             shellcheck on every shell script
#   lint.sh python            pyflakes3 on every Python file
#   lint.sh js                eslint (.eslintrc.json) on the page's scripts
#
# Exits 77 (skipped) when the tool is missing, unless BRINDLE_REQUIRE_ALL=1
# makes that a failure; tests/deps.sh installs every one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
kind=${1:-}

# shellcheck source=tests/missing.sh
. "$top/tests/missing.sh"

need() {
  command -v "$1" >/dev/null 2>&1 || missing "$1 not found (Debian package $2)"
}

# Tracked files only: a build tree or a scratch file in the checkout is not
# the project's.
need git git
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || missing "$top is not a git checkout"
tracked() { git ls-files -z "$@"; }

case $kind in
  format)
    need clang-format clang-format
    # The generated letter table is checked too: its "clang-format off" line
    # keeps it as its generator writes it.
    tracked '*.cc' '*.h' '*.inc' |
      xargs -0 clang-format --dry-run -Werror
    ;;
  tidy)
    build=${2:?usage: lint.sh tidy BUILD_DIR}
    need clang-tidy clang-tidy
    need run-clang-tidy clang-tidy
    [ -f "$build/compile_commands.json" ] ||
      { echo "FAILED: no $build/compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS)" >&2; exit 1; }
    # The sources of src/ that this build compiles; the generated page
    # strings and the Windows files are not among them.
    jobs=${BRINDLE_TIDY_JOBS:-3}
    out=$(run-clang-tidy -j "$jobs" -p "$build" -quiet "^$top/src/" 2>&1) || status=$?
    # run-clang-tidy prints each file's command line; only findings count.
    findings=$(grep -E ': (warning|error): ' <<<"$out" || true)
    if [ "${status:-0}" -ne 0 ] || [ -n "$findings" ]; then
      echo "$out" >&2
      exit 1
    fi
    echo "clang-tidy: src/ is clean"
    ;;
  shell)
    need shellcheck shellcheck
    # Every file git tracks that is a shell script, by name or by its first line.
    scripts=()
    while IFS= read -r -d '' file; do
      case $file in
        *.sh) scripts+=("$file") ;;
        *) head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b' && scripts+=("$file") ;;
      esac
    done < <(tracked ':!*.cc' ':!*.h' ':!*.inc' ':!*.md' ':!*.js' ':!*.py' ':!*.json')
    shellcheck -x "${scripts[@]}"
    ;;
  python)
    need pyflakes3 pyflakes3
    tracked '*.py' | xargs -0 pyflakes3
    ;;
  js)
    need eslint eslint
    # Debian's eslint finds its modules in /usr/share/nodejs, which a node
    # that is not Debian's does not search; the plain formatter needs none.
    tracked 'src/map/*.js' 'src/history/*.js' |
      NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH} xargs -0 eslint -f unix
    ;;
  *)
    echo "usage: lint.sh format | tidy BUILD_DIR | shell | python | js" >&2
    exit 2
    ;;
esac
