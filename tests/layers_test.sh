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

# The pure library is console/pc/, all of it and nothing else: CMake builds
# its every source into servisy_pc, and it includes only itself.
pure_sources=$(sed -n '/^add_library(servisy_pc/,/^)/s/^  \(console\/.*\.cpp\)$/\1/p' CMakeLists.txt | sort)
[ "$pure_sources" = "$(ls console/pc/*.cpp | sort)" ] ||
  fail "servisy_pc is not console/pc/*.cpp: $(echo $pure_sources)"
for file in console/pc/*; do
  for inc in $(includes "$file"); do
    [[ $inc == console/pc/* ]] || fail "$file (pure) includes $inc"
  done
done

for file in console/*.h console/*.cpp; do
  for inc in $(includes "$file"); do
    case $inc in
      console/posix/* | console/web/* | console/windows/*) fail "$file (shared) includes the twin's $inc" ;;
      services/* | menu/*) fail "$file includes $inc, a layer above it" ;;
    esac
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
# The signal handlers' file is read alone for signal safety: the seam and
# its own twin, nothing of the shared console.
for inc in $(includes console/posix/signals.cpp); do
  [[ $inc == console/platform.h || $inc == console/posix/* ]] || fail "console/posix/signals.cpp includes $inc"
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
