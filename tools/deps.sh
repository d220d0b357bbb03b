#!/bin/sh
# Makes sure the Debian packages a task needs are here: installs them when
# run as root, otherwise names the command to run. The one list of them.
#
#   sh tools/deps.sh [group...]
#   sh tools/deps.sh --list [group...]   # only names the packages, one a line
#
# Groups: test (the default: the build and every test of make test, the
# site's in a browser and the Windows build's under wine among them), check
# (the quick tests of make check), build (make run), web (make web),
# windows (make windows), cross (make cross), deb (make deb), bench (make
# bench), fuzz (make fuzz, clang's libFuzzer), ci (everything CI runs:
# test, fuzz, valgrind and the oldest compiler the README claims).
set -e
# libncurses-dev: libtinfo, through which the program reads the terminal's
# description (terminfo).
build="cmake g++ make pkg-config libncurses-dev"
# emscripten builds the site (make web), its optimizer needs node-acorn;
# librsvg2-bin draws its PNG icons; chromium and node run the site's tests.
web="$build emscripten node-acorn librsvg2-bin chromium nodejs"
# mingw-w64 builds the Windows program (make windows), wine runs its tests.
windows="cmake make g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64"
# cross compilers for 32-bit x86 and big-endian s390x, and qemu-user to run them
cross="cmake make g++-i686-linux-gnu g++-s390x-linux-gnu qemu-user"
# the Debian package: dpkg-buildflags' hardening flags, cpack's tools
deb="$build dpkg-dev file gzip"
# The quick tests: locales, the charmaps the tests make single-byte locales
# from; unicode-data, the database the Unicode table is made from and
# checked against; ncurses-term, the terminfo entries of rxvt-unicode and st.
check="$build libgtest-dev libvterm-dev faketime locales unicode-data ncurses-term tmux"
# Each label of the other tests (ctest -L): the injected faults, the
# package's checks, the SSH game account.
faults="strace"
packaging="dpkg-dev man-db desktop-file-utils lintian"
ssh="openssh-server openssh-client"
test="$check $faults $packaging $ssh $web $windows $cross"
bench="$build libvterm-dev $web"
fuzz="cmake make pkg-config libncurses-dev clang libclang-rt-14-dev"
ci="$test $fuzz valgrind g++-11"
list=no
if [ "${1:-}" = --list ]; then
  list=yes
  shift
fi
[ $# -gt 0 ] || set -- test
need=""
for group in "$@"; do
  case "$group" in
    test | check | build | web | windows | cross | deb | faults | packaging | ssh | bench | fuzz | ci)
      eval "need=\"\$need \$$group\"" ;;
    *) echo "tools/deps.sh: unknown group $group (test, check, build, web, windows, cross, deb, faults, packaging, ssh, bench, fuzz, ci)" >&2; exit 2 ;;
  esac
done
if [ $list = yes ]; then
  printf '%s\n' $need | sort -u
  exit 0
fi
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

# The one-file page is bundled with esbuild, and the site's tests drive
# Chromium with puppeteer-core, each at the version its lock file pins.
npm_modules() (
  [ $with_web = yes ] || exit 0
  root=$(cd "$(dirname "$0")/.." && pwd)
  for dir in "$root/web" "$root/harness/web"; do
    if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
      (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts)
    fi
  done
)

if [ -z "$missing" ]; then
  npm_modules
  exit 0
fi
# apt-get, waiting while another apt or dpkg (apt-daily on a machine just
# booted, say) holds the lock: 60 tries 5 s apart, then it gives up. Any
# other failure is final at once.
apt_get() (
  err=$(mktemp)
  trap 'rm -f "$err"' EXIT
  tries=0
  while :; do
    if apt-get -o DPkg::Lock::Timeout=300 "$@" </dev/null 2>"$err"; then
      cat "$err" >&2
      exit 0
    fi
    cat "$err" >&2
    grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$err" || exit 1
    tries=$((tries + 1))
    [ $tries -lt 60 ] || { echo "tools/deps.sh: apt is still locked; giving up" >&2; exit 1; }
    echo "tools/deps.sh: apt is locked by another process; trying again in 5 s" >&2
    sleep 5
  done
)

if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  # The package lists first: on a new machine they may be missing or old.
  apt_get update -q
  apt_get install -y -q $missing
  npm_modules
else
  echo "missing packages:$missing" >&2
  echo "run: sudo apt-get install$missing" >&2
  exit 1
fi
