#!/usr/bin/env bash
# What the tests need beyond CMake and a C++17 compiler, installed from
# Debian's packages where it is missing: as root with apt-get, through sudo
# where there is sudo; otherwise it stops at once and names the apt-get line
# to run.
#
#   bash tests/deps.sh           install what is missing
#   bash tests/deps.sh --check   say what is missing and what would run; install nothing
#   bash tests/deps.sh --list    the packages of the list, one a line
#
# A package's line says how to tell that it is there: "command NAME..." (any
# of them on PATH), "file PATH", "glob PATTERN" or "python MODULE" (Debian's
# /usr/bin/python3 can import it). BRINDLE_DEPS_ROOT puts PATH, PATTERN and
# python3 below another root (for the test of this script).
set -euo pipefail

read -r -d '' packages <<'END' || true
cmake                       command cmake
g++                         command g++
ninja-build                 command ninja
libgtest-dev                file /usr/include/gtest/gtest.h
# GoogleTest's sources, built by the Windows cross build.
googletest                  file /usr/src/googletest/CMakeLists.txt
libbenchmark-dev            file /usr/include/benchmark/benchmark.h
# The Windows build and its run under Wine.
g++-mingw-w64-x86-64-posix  command x86_64-w64-mingw32-g++-posix
wine64                      file /usr/lib/wine/wine64
# The fuzz target: clang and its libFuzzer runtime.
clang                       command clang++
libclang-rt-14-dev          glob /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a
# Manual page lint.
mandoc                      command mandoc
groff                       command groff
# Package lint (it brings dpkg-dev and binutils' readelf with it).
lintian                     command lintian
# The aarch64 build and its run under user-mode emulation.
g++-aarch64-linux-gnu       command aarch64-linux-gnu-g++
qemu-user                   command qemu-aarch64
# brindle-map's page: its layout in node, the page in headless Chromium
# driven by Debian's python3 and its selenium.
nodejs                      command node nodejs
chromium                    command chromium
chromium-driver             command chromedriver
python3-selenium            python selenium
# brindle-history: libgit2 found through pkg-config; its tests make their
# repositories with git. git also serves the linters and the formatter of the
# test command (tests/lint.sh), which lint the files git tracks.
libgit2-dev                 file /usr/include/git2.h
pkg-config                  command pkg-config pkgconf
git                         command git
clang-format                command clang-format
clang-tidy                  command run-clang-tidy
shellcheck                  command shellcheck
pyflakes3                   command pyflakes3
eslint                      command eslint
END

root=${BRINDLE_DEPS_ROOT:-}

present() {
  local kind=$1
  shift
  case $kind in
    command)
      local name
      for name in "$@"; do
        command -v "$name" >/dev/null 2>&1 && return 0
      done
      return 1 ;;
    file) [ -e "$root$1" ] ;;
    glob) compgen -G "$root$1" >/dev/null ;;
    python) [ -x "$root/usr/bin/python3" ] && "$root/usr/bin/python3" -c "import $1" 2>/dev/null ;;
    *) echo "tests/deps.sh: unknown check '$kind'" >&2; exit 2 ;;
  esac
}

mode=install
case ${1:-} in
  "") ;;
  --check) mode=check ;;
  --list) mode=list ;;
  *) echo "usage: bash tests/deps.sh [--check | --list]" >&2; exit 2 ;;
esac

missing=()
while read -r package kind args; do
  case $package in ''|'#'*) continue ;; esac
  if [ $mode = list ]; then
    echo "$package"
    continue
  fi
  # shellcheck disable=SC2086  # the arguments are words of the list
  present "$kind" $args || missing+=("$package")
done <<<"$packages"
[ $mode = list ] && exit 0

if [ ${#missing[@]} -eq 0 ]; then
  echo "tests/deps.sh: everything the tests need is installed"
  exit 0
fi
install=(apt-get install -y --no-install-recommends "${missing[@]}")
echo "tests/deps.sh: missing: ${missing[*]}"
if [ $mode = check ]; then
  echo "tests/deps.sh: would run: apt-get update && ${install[*]}"
  exit 0
fi

if [ "$(id -u)" = 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "tests/deps.sh: not root and no sudo; as root, run:" >&2
  echo "  apt-get update && ${install[*]}" >&2
  exit 1
fi
echo "tests/deps.sh: running: ${run[*]:+${run[*]} }apt-get update && ${install[*]}"
"${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${run[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}" -qq
