#!/usr/bin/env bash
# One case of the layering, decided by the compiler alone:
#
#   layer_test.sh sees  COMPILER HEADER -I...        HEADER compiles
#   layer_test.sh blind COMPILER HEADER TWIN -I...   TWIN compiles and HEADER
#                                                    does not, with the same
#                                                    include path
#
# A blind case passes only beside a twin that differs from it in the one
# include, so a broken include path or compiler cannot pass it.
set -euo pipefail
kind=$1 compiler=$2 header=$3
shift 3
twin=
if [ "$kind" = blind ]; then
  twin=$1
  shift
fi

# Angle brackets: the include path alone is searched, not the directory the
# test runs in.
compiles() {
  local include=$1
  shift
  "$compiler" -std=c++17 -fsyntax-only "$@" -x c++ - <<<"#include <$include>" 2>&1
}

case $kind in
  sees)
    if ! out=$(compiles "$header" "$@"); then
      echo "FAILED: $header does not compile with this layer's include path: $*" >&2
      echo "$out" >&2
      exit 1
    fi
    ;;
  blind)
    if ! out=$(compiles "$twin" "$@"); then
      echo "FAILED: $twin, its twin, does not compile either:" >&2
      echo "$out" >&2
      exit 1
    fi
    if compiles "$header" "$@" >/dev/null; then
      echo "FAILED: $header compiles with this layer's include path: $*" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: layer_test.sh sees|blind COMPILER HEADER [TWIN] -I..." >&2
    exit 2
    ;;
esac
