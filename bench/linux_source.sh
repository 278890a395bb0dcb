# shellcheck shell=bash
# Sourced by the benchmark scripts: the Linux 6.1 tree of Debian's
# linux-source-6.1, unpacked once into the cache and reused. Sets `cache`
# (BRINDLE_BENCH_CACHE, default ~/.cache/brindle-bench) and `tree`, the
# tree's directory name in it; `script` names the caller in messages.
cache=${BRINDLE_BENCH_CACHE:-$HOME/.cache/brindle-bench}
tree=linux-source-6.1
linux_tarball=/usr/src/linux-source-6.1.tar.xz

# shellcheck disable=SC2154  # script: set by the script that sources this one
[ -f "$linux_tarball" ] ||
  { echo "$script: needs $linux_tarball (Debian package linux-source-6.1)" >&2; exit 1; }
mkdir -p "$cache"
# The marker says the unpacking was complete.
if [ ! -f "$cache/$tree.unpacked" ]; then
  echo "unpacking $linux_tarball into $cache" >&2
  rm -rf "${cache:?}/$tree"
  tar -xJf "$linux_tarball" -C "$cache"
  touch "$cache/$tree.unpacked"
fi
