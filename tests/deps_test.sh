#!/bin/bash
# tools/deps.sh as a fresh machine meets it: every program and file the
# tests of a group need comes from a package the group names (or one such
# a package depends on, or one every Debian system has), and a package
# that dpkg knows of but has not installed counts as missing.
#
#   deps_test.sh check   # the quick tests (make check)
#   deps_test.sh test    # every test (make test)
set -u
group=${1:-test}
root=$(cd "$(dirname "$0")/.." && pwd)
failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }

listed=$(sh "$root/tools/deps.sh" --list "$group") || { echo "FAIL - deps.sh --list $group"; exit 1; }
# The listed packages and what they depend on, one name a line.
covered=$(
  for p in $listed; do
    echo "$p"
    dpkg-query -W -f='${Depends},${Pre-Depends}\n' "$p" 2>/dev/null | tr ',|' '\n\n' | sed 's/^ *//; s/[ :(].*//'
  done | sort -u)
owner() { dpkg -S "$1" 2>/dev/null | head -n1 | cut -d: -f1; }
essential() { [ "$(dpkg-query -W -f='${Essential}' "$1" 2>/dev/null)" = yes ]; }

multiarch=$(g++ -print-multiarch)
# What the tests run (by name, looked up in PATH) and what they read: the
# quick ones, then the labelled ones.
needed=(tmux localedef pkg-config cmake make g++ faketime
  /usr/share/unicode/auxiliary/GraphemeBreakTest.txt /usr/include/vterm.h /usr/include/gtest/gtest.h
  /usr/share/i18n/charmaps/CP1251.gz /usr/include/term.h "/usr/lib/$multiarch/faketime/libfaketime.so.1")
missing_named=(tmux unicode-data)
if [ "$group" = test ]; then
  needed+=(strace lintian man desktop-file-validate dpkg-deb dpkg-buildflags ssh /usr/sbin/sshd chromium node emcc
    qemu-i386 qemu-s390x i686-linux-gnu-g++ s390x-linux-gnu-g++ x86_64-w64-mingw32-g++ i686-w64-mingw32-g++
    /usr/lib/wine/wine64)
  missing_named+=(lintian strace)
fi
for item in "${needed[@]}"; do
  path=$item
  [[ $item == /* ]] || path=$(command -v "$item") || { fail "$item is not on this machine"; continue; }
  package=$(owner "$path")
  # an alternative's link belongs to nobody: the file it leads to does
  [ -n "$package" ] || package=$(owner "$(readlink -f "$path")")
  if [ -z "$package" ]; then
    fail "$path belongs to no package"
  elif ! grep -qx -- "$package" <<<"$covered" && ! essential "$package"; then
    fail "$item comes from $package, which tools/deps.sh's $group group does not bring"
  fi
done
# rxvt-unicode's and st's terminal descriptions
for term in rxvt-unicode st-256color; do
  infocmp "$term" >/dev/null 2>&1 || fail "no terminfo entry for $term"
done

# A machine where dpkg knows every package but has installed none, for a
# user who is not root: each is named missing, and the run fails.
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\nprintf "unknown ok not-installed"\n' >"$fake/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$fake/id"
chmod +x "$fake/dpkg-query" "$fake/id"
if PATH=$fake:$PATH sh "$root/tools/deps.sh" "$group" >"$fake/out" 2>&1; then
  fail "deps.sh succeeded with nothing installed"
fi
for p in "${missing_named[@]}"; do
  grep -q -- " $p\( \|$\)" "$fake/out" || fail "deps.sh did not name $p as missing: $(cat "$fake/out")"
done
# the quick tests need none of the labelled ones' packages
if [ "$group" = check ] && grep -qE " (lintian|chromium|wine|strace)( |$)" "$fake/out"; then
  fail "deps.sh check names the other tests' packages: $(cat "$fake/out")"
fi

[ $failures -eq 0 ] && echo "ok - tools/deps.sh $group brings what its tests need"
exit $((failures > 0))
