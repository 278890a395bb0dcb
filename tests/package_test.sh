#!/usr/bin/env bash
# Builds the package with cpack, checks its metadata and contents, unpacks it
# into a temporary root and runs the packaged program on a small tree: the
# package, its manual page and the program's banner must name one version.
#
#   package_test.sh CMAKE BUILD_DIR DEB [EMULATOR] (EMULATOR: the aarch64 build)
#   package_test.sh CMAKE BUILD_DIR ZIP EMULATOR   (the Windows build)
# Exits 77 (skipped) when dpkg-deb is missing for a .deb, unless
# BRINDLE_REQUIRE_ALL=1 makes that a failure.
set -euo pipefail
cmake=$1
build=$2
generator=$3
emulator=${4:-}
cpack=$(dirname "$cmake")/cpack

if [ "$generator" = DEB ] && ! command -v dpkg-deb >/dev/null; then
  if [ "${BRINDLE_REQUIRE_ALL:-0}" = 1 ]; then
    echo "FAILED: dpkg-deb is not installed" >&2
    exit 1
  fi
  echo "SKIPPED: dpkg-deb is not installed"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

"$cpack" -G "$generator" --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.txt" 2>&1 ||
  { cat "$tmp/cpack.txt" >&2; fail "cpack -G $generator"; }
packages=("$tmp"/out/*.*)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "expected one package, found: ${packages[*]}"
package=${packages[0]}

check_deb() {
  field() { dpkg-deb -f "$package" "$1"; }
  [ "$(field Package)" = brindle ] || fail "Package: $(field Package)"
  version=$(field Version)
  [ -n "$version" ] || fail "no Version"
  [[ "$(field Maintainer)" == *@* ]] || fail "Maintainer: $(field Maintainer)"
  [[ "$(field Description)" == "count lines, comments and statements of C and C++ source trees"* ]] ||
    fail "Description: $(field Description)"
  [ "$(basename "$package")" = "brindle_${version}_$(field Architecture).deb" ] ||
    fail "file name: $(basename "$package")"

  # The three files, owned by root, the program executable by all.
  listing=$(dpkg-deb -c "$package")
  for entry in "-rwxr-xr-x root/root .* ./usr/bin/brindle" \
               "-rw-r--r-- root/root .* ./usr/share/man/man1/brindle.1.gz" \
               "-rw-r--r-- root/root .* ./usr/share/doc/brindle/README.md"; do
    grep -q -- "^$entry\$" <<<"$listing" || { echo "$listing" >&2; fail "missing: $entry"; }
  done

  dpkg-deb -x "$package" "$tmp/root"
  binary=$tmp/root/usr/bin/brindle
  # The architecture the program is built for, whatever machine built it.
  case $(od -An -tx1 -j18 -N2 "$binary" | tr -d ' ') in
    3e00) arch=amd64 ;;
    b700) arch=arm64 ;;
    *) fail "program for an unknown machine: $(od -An -tx1 -j18 -N2 "$binary")" ;;
  esac
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), program: $arch"
  # A program linked to the C library depends on its package; a static one
  # needs nothing.
  if readelf -l "$binary" | grep -q INTERP; then
    [[ "$(field Depends)" == *libc6* ]] || fail "Depends: $(field Depends)"
  else
    [ -z "$(field Depends)" ] || fail "Depends of a static program: $(field Depends)"
  fi
  page_version=$(gzip -dc "$tmp/root/usr/share/man/man1/brindle.1.gz" |
    sed -n 's/^\.TH [^"]*"brindle \([^"]*\)".*/\1/p')
  [ "$page_version" = "$version" ] || fail "manual page version '$page_version', package '$version'"
  program=($emulator "$binary")
  sep=/
}

check_zip() {
  name=$(basename "$package" .zip)
  [[ "$name" == brindle-*-win64 ]] || fail "file name: $(basename "$package")"
  version=${name#brindle-}
  version=${version%-win64}
  listing=$(cd "$tmp" && "$cmake" -E tar tf "$package" | sort)
  [ "$listing" = "$name/README.md"$'\n'"$name/brindle.exe" ] || fail "zip holds: $listing"
  mkdir "$tmp/root"
  (cd "$tmp/root" && "$cmake" -E tar xf "$package")
  program=($emulator "$tmp/root/$name/brindle.exe")
  sep='\'
}

case $generator in
  DEB) check_deb ;;
  ZIP) check_zip ;;
  *) fail "unknown generator $generator" ;;
esac

mkdir -p "$tmp/tree/sub"
printf 'int a;\n' >"$tmp/tree/a.c"
printf '// b\nb;\n' >"$tmp/tree/sub/b.h"
status=0
(cd "$tmp/tree" && WINEDEBUG=-all "${program[@]}" /S >"$tmp/stdout") || status=$?
[ $status -eq 0 ] || fail "the packaged program exited with $status"

header=':                         Total   Code  Commt  Blank  Termn TotChars CodeChar'
crlf() { sed 's/$/\r/'; }
crlf >"$tmp/expected" <<END

: === Brindle v$version (2004/05/27)
:     Lines, comments and statements of C and C++ source trees

: Home Directory is .

: Directory: .
$header
a                             1      1      0      0      1        6        5
: Directory: .${sep}sub
$header
b                             2      1      1      0      1        6        1
:sub (1)                      2      1      1      0      1        6        1

:. (2)                        3      2      1      0      2       12        6

: Directories scanned: 2
: === Brindle done.
END
crlf >"$tmp/expected.log" <<END
: === Brindle v$version (2004/05/27)
:     Lines, comments and statements of C and C++ source trees

: Home Directory is .

: Directory: .
$header Cmt/CL Blk/TL Trm/CL Chr/CL
a                             1      1      0      0      1        6        5  0.000  0.000  1.000  5.000
: Directory: .${sep}sub
$header Cmt/CL Blk/TL Trm/CL Chr/CL
b                             2      1      1      0      1        6        1  1.000  0.000  1.000  1.000
:sub (1)                      2      1      1      0      1        6        1  1.000  0.000  1.000  1.000

:. (2)                        3      2      1      0      2       12        6  0.500  0.000  1.000  3.000

: Directories scanned: 2
: === Brindle done.
END
cmp "$tmp/expected" "$tmp/stdout" || { diff "$tmp/expected" "$tmp/stdout" >&2 || true; fail "console output"; }
cmp "$tmp/expected.log" "$tmp/tree/brindle.log" ||
  { diff "$tmp/expected.log" "$tmp/tree/brindle.log" >&2 || true; fail "log"; }
echo "package $(basename "$package") checked"
