#!/usr/bin/env bash
# tests/deps.sh on a machine that has none of the test tools: a root and a
# PATH of their own, with stand-ins for id, sudo and apt-get that record how
# they were called and install nothing.
#
#   bash tests/deps_test.sh
set -euo pipefail

deps=$(cd "$(dirname "$0")" && pwd)/deps.sh
bash=$(command -v bash)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p "$tmp/bin" "$tmp/root"
ln -s "$(command -v env)" "$tmp/bin/env"
cat >"$tmp/bin/apt-get" <<END
#!$bash
echo "apt-get \$*" >>"$tmp/calls"
END
cat >"$tmp/bin/sudo" <<END
#!$bash
echo "sudo \$*" >>"$tmp/calls"
"\$@"
END
chmod +x "$tmp/bin/apt-get" "$tmp/bin/sudo"
uid() {
  printf '#!%s\necho %s\n' "$bash" "$1" >"$tmp/bin/id"
  chmod +x "$tmp/bin/id"
}

# Runs deps.sh with the stand-ins; the status goes to $status, the output
# to $tmp/out.
run() {
  rm -f "$tmp/calls"
  status=0
  PATH=$tmp/bin BRINDLE_DEPS_ROOT=$tmp/root "$bash" "$deps" "$@" >"$tmp/out" 2>&1 || status=$?
}
calls() { cat "$tmp/calls" 2>/dev/null || true; }

all=$("$bash" "$deps" --list | tr '\n' ' ')
all=${all% }
[ "$(echo "$all" | wc -w)" -gt 10 ] || fail "--list gives only: $all"
line="apt-get install -y --no-install-recommends $all"

# What it would install, installing nothing.
uid 0
run --check
[ $status -eq 0 ] || fail "--check exited with $status"
grep -qxF "tests/deps.sh: missing: $all" "$tmp/out" || fail "--check said: $(cat "$tmp/out")"
grep -qxF "tests/deps.sh: would run: apt-get update && $line" "$tmp/out" ||
  fail "--check said: $(cat "$tmp/out")"
[ -z "$(calls)" ] || fail "--check ran: $(calls)"

# What is there is left out: a command on PATH, a file, a pattern.
printf '#!%s\n' "$bash" >"$tmp/bin/ninja"
chmod +x "$tmp/bin/ninja"
mkdir -p "$tmp/root/usr/src/googletest" "$tmp/root/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux"
touch "$tmp/root/usr/src/googletest/CMakeLists.txt" \
  "$tmp/root/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a"
run --check
for package in ninja-build googletest libclang-rt-14-dev; do
  grep -q "missing: .*\b$package\b" "$tmp/out" && fail "$package is there, yet missing: $(cat "$tmp/out")"
done
grep -q "missing: .*\blibgtest-dev\b" "$tmp/out" || fail "libgtest-dev not missing: $(cat "$tmp/out")"
rm -rf "$tmp/bin/ninja" "$tmp/root/usr"

# Not root, no sudo: stops at once and names the line to run.
uid 1000
mv "$tmp/bin/sudo" "$tmp/sudo"
run
[ $status -eq 1 ] || fail "without root or sudo it exited with $status"
grep -qxF "  apt-get update && $line" "$tmp/out" || fail "without root or sudo it said: $(cat "$tmp/out")"
[ -z "$(calls)" ] || fail "without root or sudo it ran: $(calls)"
mv "$tmp/sudo" "$tmp/bin/sudo"

# Root installs; a user with sudo installs through it.
for who in 0 1000; do
  uid $who
  run
  [ $status -eq 0 ] || fail "uid $who: exited with $status: $(cat "$tmp/out")"
  if [ $who = 0 ]; then
    expected="apt-get update -qq
apt-get install -y --no-install-recommends $all -qq"
  else
    expected="sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
apt-get update -qq
sudo env DEBIAN_FRONTEND=noninteractive $line -qq
apt-get install -y --no-install-recommends $all -qq"
  fi
  [ "$(calls)" = "$expected" ] || fail "uid $who ran:
$(calls)
expected:
$expected"
done
echo "deps.sh: all cases passed"
