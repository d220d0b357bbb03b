#!/bin/sh
# A plain configure on a machine without the test packages (here GTest
# hidden from CMake) goes on without the tests and says so once; asked for
# the tests, it stops and names what is missing.
#
#   sh plain_build_test.sh SOURCE_DIR
set -eu
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "plain_build_test: $1" >&2; cat "$2" >&2; exit 1; }

cmake -S "$src" -B "$tmp/plain" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE >"$tmp/plain.log" 2>&1 ||
  fail "a plain configure failed" "$tmp/plain.log"
grep -q "The tests are not built: there is no libgtest-dev" "$tmp/plain.log" ||
  fail "a plain configure did not say the tests are left out" "$tmp/plain.log"
grep -q "^BUILD_TESTING:BOOL=OFF" "$tmp/plain/CMakeCache.txt" ||
  fail "the tests are still on" "$tmp/plain/CMakeCache.txt"
if cmake -S "$src" -B "$tmp/asked" -DBUILD_TESTING=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE >"$tmp/asked.log" 2>&1; then
  fail "asked for the tests without their packages, the configure went on" "$tmp/asked.log"
fi
grep -q "The tests need libgtest-dev" "$tmp/asked.log" || fail "no word of what is missing" "$tmp/asked.log"
