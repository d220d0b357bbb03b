#!/bin/bash
# The layers by their includes: menu/ -> services/ -> console/, nothing up;
# no shared file includes a platform's twin; the PC's pure library includes
# only itself (and the standard library), so the rule holds without anyone
# remembering it.
set -u
cd "$(dirname "$0")/.." || exit 1
failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
includes() { sed -n 's/^#include "\([^"]*\)".*/\1/p' "$1"; }

# The pure library's sources, as CMakeLists.txt builds it, and their headers.
pure=$(sed -n '/^add_library(servisy_pc/,/^)/s/^  \(console\/.*\)\.cpp$/\1/p' CMakeLists.txt)
[ -n "$pure" ] || { echo "FAIL - no servisy_pc in CMakeLists.txt"; exit 1; }
is_pure() {
  local name
  for name in $pure; do [ "$1" = "$name.h" ] || [ "$1" = "$name.cpp" ] && return 0; done
  [ "$1" = console/unicode_ranges.inc ]
}

for file in console/*.h console/*.cpp; do
  for inc in $(includes "$file"); do
    case $inc in
      console/posix/* | console/web/* | console/windows/*) fail "$file (shared) includes the twin's $inc" ;;
      services/* | menu/*) fail "$file includes $inc, a layer above it" ;;
    esac
    if is_pure "$file" && ! is_pure "$inc"; then fail "$file (pure) includes $inc"; fi
  done
done
for twin in posix web windows; do
  for file in console/$twin/*; do
    [ -f "$file" ] || continue
    for inc in $(includes "$file"); do
      case $inc in
        services/* | menu/*) fail "$file includes $inc, a layer above it" ;;
        console/posix/* | console/web/* | console/windows/*)
          [[ $inc == console/$twin/* ]] || fail "$file includes another twin's $inc" ;;
      esac
    done
  done
done
for file in services/*; do
  for inc in $(includes "$file"); do
    case $inc in
      menu/* | console/posix/* | console/web/* | console/windows/*) fail "$file includes $inc" ;;
    esac
  done
done
for file in menu/*; do
  for inc in $(includes "$file"); do
    case $inc in console/posix/* | console/web/* | console/windows/*) fail "$file includes $inc" ;; esac
  done
done
[ $failures -eq 0 ] && echo "ok - every include keeps to its layer"
exit $((failures > 0))
