#!/bin/sh
# Makes sure the Debian packages that the build and the tests need are here:
# installs them when run as root, otherwise names the command to run.
set -e
need="cmake g++ make pkg-config libgtest-dev libvterm-dev faketime dpkg-dev man-db desktop-file-utils lintian strace"
missing=""
for p in $need; do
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
