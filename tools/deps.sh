#!/bin/sh
# Makes sure the Debian packages a task needs are here: installs them when
# run as root, otherwise names the command to run. The one list of them.
#
#   sh tools/deps.sh [group...]
#
# Groups: test (the default: the build and make test, with the site's tests
# in a browser), bench (make bench), fuzz (make fuzz, clang's libFuzzer), ci
# (everything CI runs: test, fuzz and valgrind).
set -e
build="cmake g++ make pkg-config"
# emscripten builds the site (make web), its optimizer needs node-acorn;
# chromium and node run the site's tests.
web="emscripten node-acorn chromium nodejs"
test="$build libgtest-dev libvterm-dev faketime dpkg-dev man-db desktop-file-utils lintian strace $web"
bench="$build libvterm-dev $web"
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
case " $need " in
  *" chromium "*) with_web=yes ;;
  *) with_web=no ;;
esac
# Debian's npm, unless the nodejs installed brings its own
if [ $with_web = yes ] && ! command -v npm >/dev/null 2>&1; then missing="$missing npm"; fi

# The site's tests drive Chromium with puppeteer-core, at the version the
# lock file pins.
npm_modules() (
  [ $with_web = yes ] || exit 0
  cd "$(dirname "$0")/../tests/web"
  if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
  fi
)

if [ -z "$missing" ]; then
  npm_modules
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q $missing </dev/null || { apt-get update -q </dev/null && apt-get install -y -q $missing </dev/null; }
  npm_modules
else
  echo "missing packages:$missing" >&2
  echo "run: sudo apt-get install$missing" >&2
  exit 1
fi
