#!/bin/sh
# Makes sure the Debian packages that the build and the tests need are here:
# installs them when run as root, otherwise names the command to run.
set -e
# emscripten builds the site (make web), its optimizer needs node-acorn;
# chromium and node run the site's tests.
need="cmake g++ make pkg-config libgtest-dev libvterm-dev faketime dpkg-dev man-db emscripten node-acorn chromium nodejs"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
# Debian's npm, unless the nodejs installed brings its own
command -v npm >/dev/null 2>&1 || missing="$missing npm"

# The site's tests drive Chromium with puppeteer-core, at the version the
# lock file pins.
npm_modules() (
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
