#!/usr/bin/env bash
# The packages as a packager and a user meet them.
#
#   package_test.sh check CMAKE BUILD_DIR SOURCE_DIR DEB [EMULATOR [ARG...]]
#   package_test.sh check CMAKE BUILD_DIR SOURCE_DIR ZIP OBJDUMP EMULATOR
#     Builds the packages of BUILD_DIR with cpack and checks each: metadata,
#     contents, the license and changelog; a .deb also passes
#     `lintian -I --pedantic` without an error, a warning or a hardening tag,
#     and its program is hardened (readelf); a .zip's brindle.exe is marked
#     for ASLR and DEP. Each package is unpacked and its program run on a
#     small tree: package, manual page and banner must name one version.
#
#   package_test.sh reproducible CMAKE SOURCE_DIR CMAKE_ARGS...
#     Clones the commit of SOURCE_DIR twice, into different directories,
#     builds the packages of each (configured with CMAKE_ARGS, every mention
#     of SOURCE_DIR in them read as the clone) one after the other, with
#     another time zone and locale, and compares them byte for byte; then
#     packages one of them again outside a git checkout, which must take the
#     changelog's day as its date.
#
# Exits 77 (skipped) when a tool it needs is missing, unless
# BRINDLE_REQUIRE_ALL=1 makes that a failure.
set -euo pipefail
mode=$1
cmake=$2
cpack=$(dirname "$cmake")/cpack

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null && return
  if [ "${BRINDLE_REQUIRE_ALL:-0}" = 1 ]; then
    fail "$1 is not installed (Debian package $2)"
  fi
  echo "SKIPPED: $1 is not installed (Debian package $2)"
  exit 77
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The newest changelog entry: `## VERSION (YYYY-MM-DD)`.
changelog_day() {
  sed -n 's/^## [^ ]* (\([0-9-]*\))$/\1/p' "$1/CHANGELOG.md" | head -n 1
}

# --- reproducible -----------------------------------------------------------

reproducible() {
  local src=$1
  shift
  need git git
  local commit
  commit=$(git -C "$src" rev-parse --verify HEAD 2>/dev/null) || {
    echo "SKIPPED: $src is not a git checkout"
    exit 77
  }
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -le 8 ] || jobs=8

  build() {
    local clone=$1
    shift
    git clone -q --no-checkout "$src" "$clone"
    git -C "$clone" -c advice.detachedHead=false checkout -q "$commit"
    local args=() arg
    for arg in "${@:3}"; do args+=("${arg//"$src"/"$clone"}"); done
    env "$1" "$2" "$cmake" -S "$clone" -B "$clone/build" -DCMAKE_BUILD_TYPE=Release \
      -DBRINDLE_TESTS=OFF -DBRINDLE_BENCH=OFF -DBRINDLE_FUZZ=OFF "${args[@]}" \
      >"$clone.log" 2>&1 || { cat "$clone.log" >&2; fail "configure $clone"; }
    env "$1" "$2" "$cmake" --build "$clone/build" -j "$jobs" >>"$clone.log" 2>&1 ||
      { cat "$clone.log" >&2; fail "build $clone"; }
    package "$clone" "$1" "$2"
  }
  package() {
    rm -rf "$1/out"
    env "$2" "$3" "$cpack" --config "$1/build/CPackConfig.cmake" -B "$1/out" >>"$1.log" 2>&1 ||
      { cat "$1.log" >&2; fail "cpack in $1"; }
    rm -rf "$1/out/_CPack_Packages"
  }

  local one=$tmp/one/brindle two=$tmp/2/a/longer/path/brindle-clone
  build "$one" TZ=UTC LC_ALL=C "$@"
  build "$two" TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 "$@"
  compare() {
    local a=$1 b=$2 what=$3 files
    files=$(cd "$a" && ls)
    [ -n "$files" ] || fail "no package in $a"
    [ "$files" = "$(cd "$b" && ls)" ] || fail "$what: packages $files and $(cd "$b" && ls)"
    local file
    for file in $files; do
      cmp "$a/$file" "$b/$file" || fail "$what: $file differs"
      echo "$what: $file identical ($(wc -c <"$a/$file") bytes)"
    done
  }
  compare "$one/out" "$two/out" "two clones of $commit"
  # In a checkout the date is the last commit's.
  local when file
  when=$(TZ=UTC date -d "@$(git -C "$src" log -1 --format=%ct)" '+%Y-%m-%d %H:%M')
  for file in "$one"/out/*.deb; do
    [ -e "$file" ] || continue
    TZ=UTC dpkg-deb -c "$file" | grep -v -q -e " $when " &&
      fail "$(basename "$file") in git: not dated $when UTC, the last commit's date"
  done

  # Outside a git checkout the date is the newest changelog entry's day, at
  # midnight UTC, whenever cpack runs.
  rm -rf "$two/.git"
  package "$two" TZ=UTC LC_ALL=C
  mv "$two/out" "$two/out.first"
  sleep 1
  package "$two" TZ=UTC LC_ALL=C
  compare "$two/out.first" "$two/out" "outside git, packaged twice"
  local day listing stamp
  day=$(changelog_day "$two")
  for file in "$two"/out/*; do
    case $file in
      *.deb) listing=$(TZ=UTC dpkg-deb -c "$file") stamp=" $day 00:00 " ;;
      # The archive listing shows no year.
      *) listing=$(cd "$tmp" && TZ=UTC "$cmake" -E tar tvf "$file") stamp=" 00:00 " ;;
    esac
    if grep -v -e "$stamp" <<<"$listing" | grep -q .; then
      echo "$listing" >&2
      fail "$(basename "$file") outside git: not dated $day 00:00 UTC"
    fi
  done
  echo "outside git: dated $day 00:00 UTC"
}

# --- check ------------------------------------------------------------------

# `lintian -I --pedantic` prints a line per tag: `E: brindle: TAG [where]`.
lint_deb() {
  local deb=$1 report
  report=$(lintian -I --pedantic --fail-on none "$deb" 2>"$tmp/lintian.err") ||
    { cat "$tmp/lintian.err" >&2; fail "lintian could not check $deb"; }
  if [ -n "$report" ]; then
    echo "lintian $(basename "$deb"):"
    echo "$report"
  fi
  # .comment is removed when the program is stripped: its return means the
  # strip step went missing.
  local bad
  bad=$(grep -E '^[EW]: |: hardening-|: binary-has-unneeded-section' <<<"$report" | cut -d' ' -f3 | sort -u || true)
  # shellcheck disable=SC2086  # one word a tag
  [ -z "$bad" ] || fail "lintian tags on $(basename "$deb"):" $bad
}

# The hardening of a packaged ELF program, as the loader and libc see it.
check_hardening() {
  local program=$1 name
  name=${program##*/root/}
  LC_ALL=C readelf -h "$program" | grep -q '^ *Type: *DYN ' ||
    fail "$name is not position-independent (ELF type $(readelf -h "$program" | sed -n 's/^ *Type: *//p'))"
  LC_ALL=C readelf -d "$program" | grep -Eq '\(FLAGS\) .*BIND_NOW|\(FLAGS_1\) .*NOW' ||
    fail "$name: no BIND_NOW (link with -z now)"
  LC_ALL=C readelf -l -W "$program" | grep -q '^ *GNU_RELRO ' ||
    fail "$name: no GNU_RELRO segment (link with -z relro)"
  local symbols
  if LC_ALL=C readelf -l -W "$program" | grep -q '^ *INTERP '; then
    symbols=$(LC_ALL=C readelf --dyn-syms -W "$program")
  else
    # A static program keeps no symbols once stripped: the calls are looked
    # for in Brindle's own libraries it was linked from.
    symbols=$(find "$build" -name 'libbrindle_*.a' -exec readelf -s -W {} +)
    [ -n "$symbols" ] || fail "no libbrindle_*.a in $build"
  fi
  grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" ||
    fail "$name calls no fortified function (-D_FORTIFY_SOURCE=2)"
  grep -Eq ' __stack_chk_fail(@|$)' <<<"$symbols" ||
    fail "$name has no stack protector (-fstack-protector-strong)"
}

check_deb() {
  local package=$1 emulator=("${@:2}")
  field() { dpkg-deb -f "$package" "$1"; }
  [ "$(field Package)" = brindle ] || fail "Package: $(field Package)"
  version=$(field Version)
  [ -n "$version" ] || fail "no Version"
  [[ "$(field Maintainer)" == *@* ]] || fail "Maintainer: $(field Maintainer)"
  [[ "$(field Description)" == "count lines, comments and statements of C and C++ source trees"* ]] ||
    fail "Description: $(field Description)"
  [ "$(basename "$package")" = "brindle_${version}_$(field Architecture).deb" ] ||
    fail "file name: $(basename "$package")"

  # The files, owned by root, the program executable by all.
  local listing entry
  listing=$(dpkg-deb -c "$package")
  for entry in "-rwxr-xr-x root/root .* ./usr/bin/brindle" \
               "-rw-r--r-- root/root .* ./usr/share/man/man1/brindle.1.gz" \
               "-rwxr-xr-x root/root .* ./usr/bin/brindle-map" \
               "-rw-r--r-- root/root .* ./usr/share/man/man1/brindle-map.1.gz" \
               "-rwxr-xr-x root/root .* ./usr/bin/brindle-diff" \
               "-rw-r--r-- root/root .* ./usr/share/man/man1/brindle-diff.1.gz" \
               "-rw-r--r-- root/root .* ./usr/share/doc/brindle/README.md" \
               "-rw-r--r-- root/root .* ./usr/share/doc/brindle/HACKING.md" \
               "-rw-r--r-- root/root .* ./usr/share/doc/brindle/doc/counting.md" \
               "-rw-r--r-- root/root .* ./usr/share/doc/brindle/doc/brindle-map.png" \
               "-rw-r--r-- root/root .* ./usr/share/doc/brindle/copyright" \
               "-rw-r--r-- root/root .* ./usr/share/doc/brindle/changelog.gz"; do
    grep -q -- "^$entry\$" <<<"$listing" || { echo "$listing" >&2; fail "missing: $entry"; }
  done
  # brindle-history comes where the build found libgit2, with the library
  # among the package's dependencies.
  history=
  if grep -qx 'BRINDLE_HISTORY:INTERNAL=ON' "$build/CMakeCache.txt"; then
    history=$tmp/root/usr/bin/brindle-history
    for entry in "-rwxr-xr-x root/root .* ./usr/bin/brindle-history" \
                 "-rw-r--r-- root/root .* ./usr/share/man/man1/brindle-history.1.gz"; do
      grep -q -- "^$entry\$" <<<"$listing" || { echo "$listing" >&2; fail "missing: $entry"; }
    done
    [[ "$(field Depends)" == *libgit2-* ]] || fail "Depends without libgit2: $(field Depends)"
  elif grep -q 'brindle-history' <<<"$listing"; then
    fail "brindle-history packaged by a build without it"
  fi

  rm -rf "$tmp/root"
  dpkg-deb -x "$package" "$tmp/root"
  local doc=$tmp/root/usr/share/doc/brindle binary=$tmp/root/usr/bin/brindle
  # The architecture the program is built for, whatever machine built it
  # (ELF e_machine).
  case $(od -An -tx1 -j18 -N2 "$binary" | tr -d ' \n') in
    3e00) arch=amd64 ;;
    b700) arch=arm64 ;;
    *) fail "program for an unknown machine: $(od -An -tx1 -j18 -N2 "$binary")" ;;
  esac
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), program: $arch"
  # A program linked to the C library depends on its package; a static one
  # on none.
  if readelf -l -W "$binary" | grep -q '^ *INTERP '; then
    [[ "$(field Depends)" == *libc6* ]] || fail "Depends: $(field Depends)"
  else
    [ -z "$(field Depends)" ] || fail "Depends of a static program: $(field Depends)"
  fi
  page_version=$(gzip -dc "$tmp/root/usr/share/man/man1/brindle.1.gz" |
    sed -n 's/^\.TH [^"]*"brindle \([^"]*\)".*/\1/p')
  [ "$page_version" = "$version" ] || fail "manual page version '$page_version', package '$version'"

  # The copyright file carries LICENSE's text whole, in Debian's format.
  local license_text
  license_text=$(sed -n '/^License: MIT$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
  [ "$(sed -n 1p "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "copyright: first line $(sed -n 1p "$doc/copyright")"
  grep -qx 'Files: \*' "$doc/copyright" || fail "copyright: no 'Files: *'"
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$src/LICENSE")" "$doc/copyright" ||
    fail "copyright: not LICENSE's notice"
  [ "$license_text" = "$(tail -n +5 "$src/LICENSE")" ] ||
    { diff <(echo "$license_text") <(tail -n +5 "$src/LICENSE") >&2 || true; fail "copyright: not LICENSE's text"; }

  # The changelog: the newest entry is this version on its release day.
  gzip -dc "$doc/changelog.gz" >"$tmp/changelog"
  local day
  day=$(changelog_day "$src")
  [ "$(sed -n 1p "$tmp/changelog")" = "brindle ($version) unstable; urgency=medium" ] ||
    fail "changelog: first line $(sed -n 1p "$tmp/changelog")"
  if command -v dpkg-parsechangelog >/dev/null; then
    [ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "$version" ] ||
      fail "changelog: dpkg-parsechangelog reads version $(dpkg-parsechangelog -l "$tmp/changelog" -S Version)"
    [ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Timestamp)" = "$(TZ=UTC date -d "$day" +%s)" ] ||
      fail "changelog: not dated $day"
  fi

  # Debian's own files come with the package alone, not with a plain install.
  rm -rf "$tmp/plain"
  "$cmake" --install "$build" --prefix "$tmp/plain" >"$tmp/install.txt" 2>&1 ||
    { cat "$tmp/install.txt" >&2; fail "cmake --install"; }
  if ! [ -x "$tmp/plain/bin/brindle" ] || ! [ -f "$tmp/plain/share/doc/brindle/README.md" ]; then
    fail "cmake --install: no program or README in $(find "$tmp/plain" | head -20)"
  fi
  local debian_only
  debian_only=$(cd "$tmp/plain" && find . -path '*lintian*' -o -name copyright -o -name 'changelog*')
  [ -z "$debian_only" ] || fail "cmake --install put Debian's files outside a .deb: $debian_only"

  lint_deb "$package"
  check_hardening "$binary"
  check_hardening "$tmp/root/usr/bin/brindle-map"
  check_hardening "$tmp/root/usr/bin/brindle-diff"
  [ -z "$history" ] || check_hardening "$history"
  program=("${emulator[@]}" "$binary")
  map=("${emulator[@]}" "$tmp/root/usr/bin/brindle-map")
  diff_program=("${emulator[@]}" "$tmp/root/usr/bin/brindle-diff")
  sep=/
}

check_zip() {
  local package=$1 objdump=$2 emulator=("${@:3}")
  history=
  name=$(basename "$package" .zip)
  [[ "$name" == brindle-*-win64 ]] || fail "file name: $(basename "$package")"
  version=${name#brindle-}
  version=${version%-win64}
  local listing expected
  listing=$(cd "$tmp" && "$cmake" -E tar tf "$package")
  expected=$(printf '%s\n' "$name/CHANGELOG.md" "$name/HACKING.md" "$name/LICENSE" "$name/README.md" \
                            "$name/brindle-diff.exe" "$name/brindle-map.exe" "$name/brindle.exe" "$name/doc/brindle-map.png" \
                            "$name/doc/counting.md")
  [ "$listing" = "$expected" ] || fail "zip holds, in this order: $listing"
  # The README's paragraph on the zip names every file in it.
  local paragraph file
  paragraph=$(sed -n '/brindle-VERSION-win64.zip/,/^$/p' "$src/README.md" | tr '\n' ' ')
  while read -r file; do
    [[ "$paragraph" == *"\`${file#"$name"/}\`"* ]] || fail "README does not list the zip's ${file#"$name"/}"
  done <<<"$listing"
  rm -rf "$tmp/root"
  mkdir "$tmp/root"
  (cd "$tmp/root" && "$cmake" -E tar xf "$package")
  cmp "$src/LICENSE" "$tmp/root/$name/LICENSE" || fail "the zip's LICENSE"
  cmp "$src/CHANGELOG.md" "$tmp/root/$name/CHANGELOG.md" || fail "the zip's CHANGELOG.md"
  # ASLR (64-bit addresses) and DEP: set by the linker by default.
  local flags mark
  local exe
  for exe in brindle.exe brindle-map.exe brindle-diff.exe; do
    flags=$("$objdump" -p "$tmp/root/$name/$exe" | sed -n '/^DllCharacteristics/,/^[A-Z]/p')
    for mark in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
      grep -qw "$mark" <<<"$flags" || { echo "$flags" >&2; fail "$exe is not marked $mark"; }
    done
  done
  # Without its relocations Windows cannot move the program, marks or not.
  "$objdump" -h "$tmp/root/$name/brindle.exe" | grep -q ' \.reloc ' ||
    fail "brindle.exe has no .reloc section"
  program=("${emulator[@]}" "$tmp/root/$name/brindle.exe")
  map=("${emulator[@]}" "$tmp/root/$name/brindle-map.exe")
  diff_program=("${emulator[@]}" "$tmp/root/$name/brindle-diff.exe")
  sep=\\
}

run_program() {
  rm -rf "$tmp/tree"
  mkdir -p "$tmp/tree/sub"
  printf 'int a;\n' >"$tmp/tree/a.c"
  printf '// b\nb;\n' >"$tmp/tree/sub/b.h"
  status=0
  (cd "$tmp/tree" && WINEDEBUG=-all "${program[@]}" /S >"$tmp/stdout") || status=$?
  [ $status -eq 0 ] || fail "the packaged program exited with $status"

  # The column headers are the program's own (the end-to-end suite checks
  # their text): the first table's, on the console and in the log.
  header=$(tr -d '\r' <"$tmp/stdout" | sed -n 8p)
  log_header=$(tr -d '\r' <"$tmp/tree/brindle.log" | sed -n 7p)
  if [[ "$header" != ":"*" Total "* ]] || [[ "$log_header" != "$header "* ]]; then
    fail "no column headers where the report has them: '$header', '$log_header'"
  fi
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
$log_header
a                             1      1      0      0      1        6        5  0.000  0.000  1.000  5.000
: Directory: .${sep}sub
$log_header
b                             2      1      1      0      1        6        1  1.000  0.000  1.000  1.000
:sub (1)                      2      1      1      0      1        6        1  1.000  0.000  1.000  1.000

:. (2)                        3      2      1      0      2       12        6  0.500  0.000  1.000  3.000

: Directories scanned: 2
: === Brindle done.
END
  cmp "$tmp/expected" "$tmp/stdout" || { diff "$tmp/expected" "$tmp/stdout" >&2 || true; fail "console output"; }
  cmp "$tmp/expected.log" "$tmp/tree/brindle.log" ||
    { diff "$tmp/expected.log" "$tmp/tree/brindle.log" >&2 || true; fail "log"; }

  # The packaged brindle-map reads that log.
  (cd "$tmp/tree" && WINEDEBUG=-all "${map[@]}" --json >"$tmp/tree.json") || fail "brindle-map exited with $?"
  grep -q '^{"format":"brindle-map","version":1,.*"directories_scanned":2,"tree":{"name":".","path":".","kind":"directory","members":2,"total_lines":3,' "$tmp/tree.json" ||
    fail "brindle-map --json: $(head -c 300 "$tmp/tree.json")"
  # And the packaged brindle-diff finds the log the same as its console.
  cp "$tmp/stdout" "$tmp/tree/console.txt"
  status=0
  (cd "$tmp/tree" && WINEDEBUG=-all "${diff_program[@]}" brindle.log console.txt >"$tmp/diff.txt") ||
    status=$?
  [ $status -eq 0 ] || fail "brindle-diff of one run's log and console exited with $status"
  grep -q '^: Modules: 0 changed, 0 added, 0 removed'$'\r''$' "$tmp/diff.txt" ||
    fail "brindle-diff: $(head -c 300 "$tmp/diff.txt")"

  # And the packaged brindle-history reports a commit of the tree as brindle
  # reported the tree itself.
  if [ -n "$history" ]; then
    need git git
    rm -rf "$tmp/repo" && mkdir "$tmp/repo" && cp -R "$tmp/tree/a.c" "$tmp/tree/sub" "$tmp/repo/"
    (cd "$tmp/repo" && export HOME="$tmp" GIT_CONFIG_NOSYSTEM=1 && git init -q && git add -A &&
      git -c user.name=Packager -c user.email=packager@example.org commit -qm tree) ||
      fail "git could not commit the tree"
    "$history" -C "$tmp/repo" report >"$tmp/history.txt" || fail "brindle-history exited with $?"
    cmp "$tmp/expected" "$tmp/history.txt" ||
      { diff "$tmp/expected" "$tmp/history.txt" >&2 || true; fail "brindle-history report"; }
    # Its history is a page by default, in the working directory.
    rm -rf "$tmp/history" && mkdir "$tmp/history"
    said=$(cd "$tmp/history" && "$history" -C ../repo) || fail "brindle-history exited with $?"
    [ "$said" = "brindle-history: wrote brindle-history.html (1 commit)" ] ||
      fail "brindle-history said: $said"
    [ "$(head -c 15 "$tmp/history/brindle-history.html")" = "<!DOCTYPE html>" ] ||
      fail "brindle-history wrote no page"
  fi
}

check() {
  local generator=$3
  build=$1
  src=$2
  shift 3
  if [ "$generator" = DEB ]; then
    need dpkg-deb dpkg
    need lintian lintian
    need readelf binutils
  fi
  "$cpack" -G "$generator" --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.txt" 2>&1 ||
    { cat "$tmp/cpack.txt" >&2; fail "cpack -G $generator"; }
  local packages=() package
  shopt -s nullglob
  case $generator in
    DEB) packages=("$tmp"/out/*.deb) ;;
    ZIP) packages=("$tmp"/out/*.zip) ;;
    *) fail "unknown generator $generator" ;;
  esac
  [ ${#packages[@]} -gt 0 ] || fail "cpack made no package: $(ls "$tmp/out")"
  for package in "${packages[@]}"; do
    case $generator in
      DEB) check_deb "$package" "$@" ;;
      ZIP) check_zip "$package" "$@" ;;
    esac
    run_program
    echo "package $(basename "$package") checked"
  done
}

case $mode in
  check) check "${@:3}" ;;
  reproducible) reproducible "${@:3}" ;;
  *) fail "unknown mode $mode" ;;
esac
