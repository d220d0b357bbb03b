#!/bin/sh
# Makes sure the Debian packages a task needs are here: installs them when
# run as root, otherwise names the command to run. The one list of them.
#
#   sh tools/deps.sh [group...]
#
# Groups: test (the default: the build and make test), bench (make bench),
# fuzz (make fuzz, clang's libFuzzer), ci (everything CI runs: test, fuzz
# and valgrind).
set -e
build="cmake g++ make pkg-config"
test="$build libgtest-dev libvterm-dev faketime dpkg-dev man-db desktop-file-utils lintian strace"
bench="$build libvterm-dev"
fuzz="cmake make clang libclang-rt-14-dev"
ci="$test $fuzz valgrind"
[ $# -gt 0 ] || set -- test
need=""
for group in "$@"; do
  case "$group" in
    test) need="$need $test" ;;
    bench) need="$need $bench" ;;
    fuzz) need="$need $fuzz" ;;
    ci) need="$need $ci" ;;
    *) echo "tools/deps.sh: unknown group $group (test, bench, fuzz, ci)" >&2; exit 2 ;;
  esac
done
missing=""
for p in $(printf '%s\n' $need | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q $missing </dev/null || { apt-get update -q </dev/null && apt-get install -y -q $missing </dev/null; }
else
  echo "missing packages:$missing" >&2
  echo "run: sudo apt-get install$missing" >&2
  exit 1
fi
