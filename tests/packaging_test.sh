#!/usr/bin/env bash
# Checks what servisy installs and packages, as a user or Debian sees it:
#   packaging_test.sh install SOURCE_DIR BUILD_DIR PROGRAM BINDIR MANDIR DOCDIR DATADIR
#   packaging_test.sh deb SOURCE_DIR VERSION [CXX_COMPILER]
#   packaging_test.sh manpage SOURCE_DIR
# Everything goes to a temporary directory; nothing is installed on the
# system. Exits non-zero when any check fails.
set -euo pipefail
shopt -s nullglob

failures=0
# check DESCRIPTION COMMAND...: runs COMMAND and reports it, going on after a
# failure so that one run names every fault.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   - $what"
  else
    echo "FAIL - $what"
    failures=$((failures + 1))
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/servisy-packaging.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# Every tool's own temporary files (cmake, cpack, dpkg-deb, lintian) go
# under the test's, so that whatever one of them leaves goes with it.
mkdir "$tmp/tools"
export TMPDIR=$tmp/tools

# No grep -q after a pipe: it can quit before the writer is done, and under
# pipefail the writer's SIGPIPE would fail the check.
contains() { grep -qF -- "$2" "$1"; }
# A line of the file, leading and trailing blanks aside.
has_line() { sed 's/^[[:space:]]*//; s/[[:space:]]*$//' "$1" | grep -xF -- "$2" >/dev/null; }
# A line that begins with the word, as the tag of an indented paragraph does.
has_tag() { grep -qE -- "^[[:space:]]*$2([[:space:]]|$)" "$1"; }
file_mode() { [ "$(stat -c %a "$1")" = "$2" ]; }
equal() { [ "$1" = "$2" ]; }
count_is() { [ "$1" -eq "$2" ]; }

# The greeting and the menu, with the program's input piped: proves the
# installed file is a working servisy, not just a file of that name.
runs_and_greets() {
  local out
  out=$(printf 'Ivan\n5' | "$1") || return 1
  grep -qF 'Privetstvuy Ivan!' <<<"$out" && grep -qF '5 - Vihod' <<<"$out"
}

# Under the tightest address-space limit the program still loads in (found
# by halving: below it the loader itself fails, status 127), its first
# allocations find no room: it must say so in its own words and give up,
# whatever part of it asked. Needs a build without the sanitizers, which
# cannot start under such a limit at all.
says_out_of_memory() {
  local program=$1 low=1024 high=262144 middle status
  limited() { (ulimit -c 0; ulimit -v "$1"; printf 'Ivan\n5' | "$program" >/dev/null 2>"$tmp/oom-stderr"); }
  limited "$high" || return 1
  while [ $((high - low)) -gt 4 ]; do
    middle=$(((low + high) / 2))
    status=0
    limited "$middle" || status=$?
    if [ "$status" -eq 127 ]; then low=$middle; else high=$middle; fi
  done
  status=0
  limited "$high" || status=$?
  echo "# at ulimit -v $high: status $status, $(cat "$tmp/oom-stderr")"
  [ "$status" -eq 134 ] && [ "$(cat "$tmp/oom-stderr")" = "servisy: out of memory" ]
}

# gzip -9n: no file name (FLG bit 3) and a zero time in the header, so that
# the page compresses the same on every build.
gzip_without_name_or_time() {
  local header
  header=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
  [ "${header:0:6}" = 1f8b08 ] || return 1
  (((0x${header:6:2} & 0x08) == 0)) && [ "${header:8:8}" = 00000000 ]
}

# The installed file, compressed or not, is the one in the source.
matches_source() {
  local file=$1 source=$2
  case $file in
    *.gz) gzip -dc "$file" | cmp -s - "$source" ;;
    *) cmp -s "$file" "$source" ;;
  esac
}
# The latest version in a changelog, compressed or not, read as dpkg reads
# a Debian changelog.
changelog_version_is() {
  case $1 in
    *.gz) gzip -dc "$1" >"$tmp/changelog" ;;
    *) cp "$1" "$tmp/changelog" ;;
  esac
  [ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version 2>/dev/null)" = "$2" ]
}

# The year and holder of LICENSE's "Copyright (c) YEAR HOLDER" line.
license_holder() { sed -n 's/^Copyright (c) //p' "$1"; }
# The text of LICENSE below that line, from its first line that is not empty.
license_text() { sed '1,/^Copyright (c) /d' "$1" | sed '/./,$!d'; }

# Debian's machine-readable copyright file (copyright-format 1.0).
copyright_format_line() {
  [ "$(head -n 1 "$1")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]
}
# The stanza (stanzas are apart by empty lines) that has "Files: *".
files_stanza() { awk -v RS= '$0 ~ /(^|\n)Files: \*(\n|$)/ { print; exit }' "$1"; }
stanza_field_is() { [ "$(files_stanza "$1" | sed -n "s/^$2: //p")" = "$3" ]; }
# The continuation lines of "License: MIT" in that stanza, unindented and
# with " ." for an empty line undone, are LICENSE's text. The format has no
# other way to write an empty line: a blank one is kept as a fault.
stanza_license_is() {
  files_stanza "$1" | awk '/^License: MIT$/ { on = 1; next }
    on && /^ / { line = substr($0, 2)
      if (line == ".") line = ""; else if (line ~ /^[[:space:]]*$/) line = "<blank, not \" .\">"
      print line; next }
    on { exit }' >"$tmp/stanza-license"
  license_text "$2" >"$tmp/license-text"
  [ -s "$tmp/license-text" ] && cmp -s "$tmp/stanza-license" "$tmp/license-text"
}
check_copyright() {
  local file=$1 source=$2 holder
  holder=$(license_holder "$source/LICENSE")
  check "the copyright file names its format" copyright_format_line "$file"
  check "its Upstream-Name is servisy" has_line "$file" "Upstream-Name: servisy"
  check "its Files: * stanza is License: MIT" stanza_field_is "$file" License MIT
  check "with the holder of LICENSE" stanza_field_is "$file" Copyright "${holder:-<not found in LICENSE>}"
  check "and the text of LICENSE" stanza_license_is "$file" "$source/LICENSE"
}

# desktop-file-validate finds nothing at all to say, not even a hint.
validates_quietly() {
  desktop-file-validate "$1" >"$tmp/validate.log" 2>&1 || { sed 's/^/  /' "$tmp/validate.log"; return 1; }
  [ ! -s "$tmp/validate.log" ] || { sed 's/^/  /' "$tmp/validate.log"; return 1; }
}
# The program that KEY (Exec or TryExec) names, looked up on PATH=DIR as a
# desktop does, is PROGRAM.
# The entry's KEY names the program where it is installed under ROOT (its
# path outside a staging tree), and it is there.
desktop_names() {
  local command
  command=$(sed -n "s/^$2=\([^ ]*\).*/\1/p" "$1")
  [[ $command == /* ]] && [ "$3$command" = "$4" ] && [ -x "$4" ]
}
line_matches() { grep -qxE -- "$2" "$1"; }
check_desktop_entry() {
  local entry=$1 root=$2 program=$3
  check "desktop-file-validate passes it quietly" validates_quietly "$entry"
  for line in Type=Application Terminal=true; do
    check "it has $line" has_line "$entry" "$line"
  done
  check "it has a Comment" line_matches "$entry" 'Comment=.*[^[:space:]].*'
  check "it is in the Game category" line_matches "$entry" 'Categories=(.*;)?Game;.*'
  for key in Exec TryExec; do
    check "its $key names the installed program" desktop_names "$entry" "$key" "$root" "$program"
  done
  check "its Icon is the installed icon's name" has_line "$entry" "Icon=servisy"
}

# man justifies the NAME line, so the blanks around its dash may be doubled.
renders_name() { MANWIDTH=80 LC_ALL=C man -l "$1" 2>/dev/null | grep -E '^ +servisy +- ' >/dev/null; }

test_install() {
  local source=$1 build=$2 program=$3 bindir=$4 mandir=$5 docdir=$6 datadir=$7
  local prefix=$tmp/prefix

  echo "# cmake --install $build --prefix $prefix"
  cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"
  local exe=$prefix/$bindir/servisy
  check "the program is in PREFIX/$bindir" test -x "$exe"
  check "it is the program that was built" cmp -s "$exe" "$program"
  check "the installed program runs and greets" runs_and_greets "$exe"

  local pages=("$prefix/$mandir"/man6/servisy.6*)
  check "one page in PREFIX/$mandir/man6" count_is "${#pages[@]}" 1
  local page=${pages[0]:-$prefix/$mandir/man6/servisy.6}
  check "the page is mode 644" file_mode "$page" 644
  check "the page is the one in man/servisy.6" matches_source "$page" "$source/man/servisy.6"
  if [[ $page == *.gz ]]; then
    check "the page is compressed with gzip -9n" gzip_without_name_or_time "$page"
  fi
  check "the installed page renders" renders_name "$page"

  local copyright=$prefix/$docdir/copyright
  check "the copyright file is in PREFIX/$docdir" test -f "$copyright"
  check "and is mode 644" file_mode "$copyright" 644
  check_copyright "$copyright" "$source"

  local changelogs=("$prefix/$docdir"/changelog*)
  check "one changelog in PREFIX/$docdir" count_is "${#changelogs[@]}" 1
  local changelog=${changelogs[0]:-$prefix/$docdir/changelog}
  check "the changelog is mode 644" file_mode "$changelog" 644
  check "the changelog is CHANGELOG" matches_source "$changelog" "$source/CHANGELOG"
  if [[ $changelog == *.gz ]]; then
    check "the changelog is compressed with gzip -9n" gzip_without_name_or_time "$changelog"
  fi

  local entry=$prefix/$datadir/applications/servisy.desktop
  check "the desktop entry is in PREFIX/$datadir/applications" test -f "$entry"
  check "and is mode 644" file_mode "$entry" 644
  check_desktop_entry "$entry" "" "$exe"
  check "the icon is in PREFIX/$datadir/icons/hicolor" test -f "$prefix/$datadir/icons/hicolor/scalable/apps/servisy.svg"

  (cd "$prefix" && find . -type f | sort) >"$tmp/files"
  printf '%s\n' "./$bindir/servisy" "./${page#"$prefix/"}" "./$docdir/copyright" "./${changelog#"$prefix/"}" \
    "./$datadir/applications/servisy.desktop" "./$datadir/icons/hicolor/scalable/apps/servisy.svg" |
    sort >"$tmp/expected"
  check "nothing else is installed" cmp -s "$tmp/files" "$tmp/expected"

  echo "# DESTDIR=$tmp/stage cmake --install $build --prefix /usr"
  DESTDIR=$tmp/stage cmake --install "$build" --prefix /usr >"$tmp/stage.log"
  check "a staged install keeps to DESTDIR/usr/$bindir" test -x "$tmp/stage/usr/$bindir/servisy"
  check "and DESTDIR/usr/$mandir/man6" test -e "$tmp/stage/usr/${page#"$prefix/"}"
  check "and DESTDIR/usr/$docdir" test -f "$tmp/stage/usr/$docdir/copyright"
  check "and DESTDIR/usr/$datadir/applications" test -f "$tmp/stage/usr/$datadir/applications/servisy.desktop"
}

# Field NAME of the package's control file, read whole: a reader that
# quit early would kill dpkg-deb before it cleans up after itself.
field() { dpkg-deb -f "$deb" "$1"; }
field_is() { [ "$(field "$1")" = "$2" ]; }
field_has() { grep -E -- "$2" >/dev/null <<<"$(field "$1")"; }
description_complete() {
  local text
  text=$(field Description) || return 1
  [ -n "${text%%$'\n'*}" ] && [ "$(wc -l <<<"$text")" -ge 2 ]
}

# `dpkg-deb -c` lines have the mode, the owner, size, date, time and name.
entry_is() {
  awk -v name="$2" -v mode="$3" '$6 == name && $1 == mode && $2 == "root/root" { found = 1 }
    END { exit !found }' "$1"
}
no_entry_under() { ! awk '{ print $6 }' "$1" | grep "^$2" >/dev/null; }
all_under_usr() { awk '$6 !~ /^\.\/usr\// { bad = 1 } END { exit bad }' "$1"; }
all_owned_by_root() { awk '$2 != "root/root" { bad = 1 } END { exit bad }' "$1"; }
dirs_are_0755() { awk '/^d/ && $1 != "drwxr-xr-x" { bad = 1 } END { exit bad }' "$1"; }
# lintian finds nothing at all, down to its pedantic and informational
# tags (the hardening flags, the icon, the stripped sections); the tags it
# names are shown.
lintian_clean() {
  mkdir -p "$tmp/lintian"
  TMPDIR=$tmp/lintian lintian --pedantic -I --fail-on error,warning,info,pedantic --tag-display-limit 0 "$1" \
    >"$tmp/lintian.log" 2>&1 && return 0
  grep -v '^running with root privileges' "$tmp/lintian.log" | sed 's/^/  /'
  return 1
}
not_carrying_symbols() { ! readelf -S "$1" | grep -F '.symtab' >/dev/null; }
no_compiler_notes() { ! readelf -S "$1" | grep -E '\.comment|\.note( |$)' >/dev/null; }

test_deb() {
  local source=$1 version=$2 cxx=${3:-}
  local build=$tmp/build
  local compiler=()
  [ -n "$cxx" ] && compiler=("-DCMAKE_CXX_COMPILER=$cxx")

  echo "# a Release tree for the package in $build, with Debian's flags"
  local flags
  flags=$(sh "$source/tools/debian_flags.sh")
  eval "cmake -S \"\$source\" -B \"\$build\" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DSERVISY_INSTALL_BINDIR=games \"\${compiler[@]}\" $flags" >"$tmp/configure.log"
  cmake --build "$build" -j "$(nproc)" >"$tmp/build.log"
  # A tight umask, so that modes the package took from it would show.
  echo "# umask 027; cpack -G DEB"
  (umask 027 && cd "$build" && cpack -G DEB) >"$tmp/cpack.log"

  local debs=("$build"/servisy_*.deb)
  check "cpack made one .deb" count_is "${#debs[@]}" 1
  [ "${#debs[@]}" -ge 1 ] || finish
  deb=${debs[0]}
  check "Package is servisy" field_is Package servisy
  check "Version is $version" field_is Version "$version"
  check "Section is games" field_is Section games
  check "Priority is optional" field_is Priority optional
  check "Architecture is this machine's" field_is Architecture "$(dpkg --print-architecture)"
  check "Maintainer has a name and an address" field_has Maintainer '^[^<]+ <[^@> ]+@[^> ]+>$'
  check "Description has a summary and a body" description_complete
  check "Depends names libc6" field_has Depends '(^|, )libc6( |,|$)'
  check "Depends names libstdc++6" field_has Depends '(^|, )libstdc\+\+6( |,|$)'
  check "Depends names libtinfo6" field_has Depends '(^|, )libtinfo6( |,|$)'

  check "lintian finds no tag, pedantic or informational" lintian_clean "$deb"

  dpkg-deb -c "$deb" >"$tmp/contents"
  check "./usr/games/servisy, 0755" entry_is "$tmp/contents" ./usr/games/servisy -rwxr-xr-x
  if grep -qF ./usr/share/man/man6/servisy.6.gz "$tmp/contents"; then
    check "./usr/share/man/man6/servisy.6.gz, 0644" entry_is "$tmp/contents" ./usr/share/man/man6/servisy.6.gz -rw-r--r--
  else
    check "./usr/share/man/man6/servisy.6, 0644" entry_is "$tmp/contents" ./usr/share/man/man6/servisy.6 -rw-r--r--
  fi
  check "./usr/share/doc/servisy/copyright, 0644" entry_is "$tmp/contents" ./usr/share/doc/servisy/copyright -rw-r--r--
  # A native package's changelog: lintian wants this name, and no
  # changelog.Debian.gz beside it.
  check "./usr/share/doc/servisy/changelog.gz, 0644" entry_is "$tmp/contents" ./usr/share/doc/servisy/changelog.gz -rw-r--r--
  check "./usr/share/applications/servisy.desktop, 0644" entry_is "$tmp/contents" ./usr/share/applications/servisy.desktop -rw-r--r--
  check "./usr/share/icons/hicolor/scalable/apps/servisy.svg, 0644" entry_is "$tmp/contents" \
    ./usr/share/icons/hicolor/scalable/apps/servisy.svg -rw-r--r--
  check "nothing in ./usr/bin" no_entry_under "$tmp/contents" ./usr/bin
  check "nothing outside ./usr" all_under_usr "$tmp/contents"
  check "everything belongs to root" all_owned_by_root "$tmp/contents"
  check "directories are 0755" dirs_are_0755 "$tmp/contents"

  dpkg-deb -x "$deb" "$tmp/unpacked"
  check "the packaged program runs and greets" runs_and_greets "$tmp/unpacked/usr/games/servisy"
  check "the packaged program is stripped" not_carrying_symbols "$tmp/unpacked/usr/games/servisy"
  check "the packaged program says when it is out of memory" says_out_of_memory "$tmp/unpacked/usr/games/servisy"
  check_copyright "$tmp/unpacked/usr/share/doc/servisy/copyright" "$source"
  check_desktop_entry "$tmp/unpacked/usr/share/applications/servisy.desktop" \
    "$tmp/unpacked" "$tmp/unpacked/usr/games/servisy"
  check "the packaged program has no .comment or .note section" no_compiler_notes "$tmp/unpacked/usr/games/servisy"
  check "the changelog's latest entry is $version" changelog_version_is "$tmp/unpacked/usr/share/doc/servisy/changelog.gz" "$version"

  # A tree configured the ordinary way puts the program in bin; a .deb made
  # from it would break the games policy, so cpack must refuse and say why.
  echo "# cpack -G DEB from a tree with the default SERVISY_INSTALL_BINDIR"
  cmake -S "$source" -B "$tmp/plain" -DBUILD_TESTING=OFF "${compiler[@]}" >"$tmp/plain-configure.log"
  local refused=y
  (cd "$tmp/plain" && cpack -G DEB) >"$tmp/plain-cpack.log" 2>&1 && refused=n
  check "cpack refuses a .deb with the program outside games" equal "$refused" y
  check "and names the option to set" contains "$tmp/plain-cpack.log" "-DSERVISY_INSTALL_BINDIR=games"
  local left=("$tmp/plain"/*.deb)
  check "and leaves no .deb behind" count_is "${#left[@]}" 0
  # lintian keeps a cache file in its own; the rest clean up after themselves.
  local litter=("$TMPDIR"/*)
  check "cmake, cpack and dpkg-deb left no temporary files" count_is "${#litter[@]}" 0
}

# man --warnings in LOCALE, with the page and the warnings kept apart.
render() {
  local locale=$1 page=$2
  MANWIDTH=80 LC_ALL=$locale man --warnings -l "$page" >"$tmp/page.$locale" 2>"$tmp/warnings.$locale"
}
empty() { [ ! -s "$1" ]; }
# lexgrog reads the NAME line the way mandb does for whatis and apropos.
whatis_reads() { lexgrog "$1" | grep -F '"servisy - ' >/dev/null; }
at_least() { [ "$1" -ge "$2" ]; }

test_manpage() {
  local source=$1
  local page=$source/man/servisy.6
  command -v man >/dev/null || { echo "FAIL - man is not installed (the man-db package)"; exit 1; }

  for locale in C C.UTF-8; do
    check "man --warnings renders it in LC_ALL=$locale" render "$locale" "$page"
    check "with nothing on stderr in LC_ALL=$locale" empty "$tmp/warnings.$locale"
  done
  for warnings in "$tmp"/warnings.*; do
    sed "s|^|  ${warnings#"$tmp"/warnings.}: |" "$warnings"
  done
  local text=$tmp/page.C

  for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT 'EXIT STATUS' 'SCRIPTED USE' COPYRIGHT; do
    check "section $section" has_line "$text" "$section"
  done
  for variable in TERM NO_COLOR TZ; do
    check "ENVIRONMENT has $variable" has_tag "$text" "$variable"
  done
  check "whatis can read the NAME line" whatis_reads "$page"
  # The holder and year as LICENSE gives them, and the licence by name.
  local holder
  holder=$(license_holder "$source/LICENSE")
  check "COPYRIGHT names the holder of LICENSE" has_line "$text" "Copyright (C) ${holder:-<not found in LICENSE>}."
  check "and the MIT licence" contains "$text" "MIT licence"

  # The menu as menu/menu.cpp prints it, so that a changed menu shows here.
  local menu=$tmp/menu-lines
  sed -n 's/^[[:space:]]*puts("\([1-9] - [^"]*\)");.*/\1/p' "$source/menu/menu.cpp" | sed 's/\\\(.\)/\1/g' >"$menu"
  check "menu/menu.cpp has the five menu lines" at_least "$(wc -l <"$menu")" 5
  while IFS= read -r line; do
    check "names the menu line '$line'" has_line "$text" "$line"
  done <"$menu"
  local prompt
  prompt=$(sed -n 's/.*cprintf("\(Vvedite vashe imya:\)");.*/\1/p' "$source/menu/menu.cpp")
  check "quotes the name prompt of menu/menu.cpp" has_line "$text" "${prompt:-<not found in menu.cpp>}"
}

# The user the image runs the game as, from the recipe's last stage: its
# USER line (name or number, before any ":group").
recipe_user() { awk '/^FROM /{user=""} /^USER /{user=$2} END{sub(/:.*/, "", user); print user}' "$1"; }
# A user the last stage makes itself, by name or by its --uid.
made_in_last_stage() {
  awk -v who="$2" '/^FROM /{made=0}
    /useradd/{for (i = 1; i <= NF; i++) if ($i == who || ($i == "--uid" && $(i+1) == who)) made=1}
    /\\$/ && /useradd/{pending=1; next}
    pending{for (i = 1; i <= NF; i++) if ($i == who) made=1; if (!/\\$/) pending=0}
    END{exit !made}' "$1"
}
not_root() { [ -n "$1" ] && [ "$1" != root ] && [ "$1" != 0 ]; }

# The image runs the game as a user that is not root: where podman runs,
# in an image built from the recipe; elsewhere as the recipe says it.
check_container() {
  local source=$1 recipe=$1/Containerfile user
  user=$(recipe_user "$recipe")
  check "the image's last stage names a USER that is not root ($user)" not_root "$user"
  check "and makes that user itself" made_in_last_stage "$recipe" "$user"
  if command -v podman >/dev/null && podman info >/dev/null 2>&1; then
    local image=localhost/servisy-test-$$
    if podman build -q -t "$image" -f "$recipe" "$source" >"$tmp/podman-build.log" 2>&1; then
      check "the built image's user is not root" not_root "$(podman image inspect --format '{{.Config.User}}' "$image" | sed 's/:.*//')"
      check "the game in it runs as a uid that is not 0" not_root "$(podman run --rm --entrypoint id "$image" -u)"
      podman rmi -f "$image" >/dev/null 2>&1 || true
    else
      echo "# podman could not build the image (no registry here?); the recipe was checked"
    fi
  else
    echo "# no podman that runs here: the recipe was checked"
  fi
}

case ${1:-} in
  install) [ $# -eq 8 ] || { echo "usage: $0 install SOURCE_DIR BUILD_DIR PROGRAM BINDIR MANDIR DOCDIR DATADIR" >&2; exit 2; }
    test_install "$2" "$3" "$4" "$5" "$6" "$7" "$8" ;;
  container) [ $# -eq 2 ] || { echo "usage: $0 container SOURCE_DIR" >&2; exit 2; }
    check_container "$2" ;;
  deb) [ $# -ge 3 ] || { echo "usage: $0 deb SOURCE_DIR VERSION [CXX_COMPILER]" >&2; exit 2; }
    test_deb "$2" "$3" "${4:-}" ;;
  manpage) [ $# -eq 2 ] || { echo "usage: $0 manpage SOURCE_DIR" >&2; exit 2; }
    test_manpage "$2" ;;
  *) echo "usage: $0 install|deb|manpage ARGS..." >&2; exit 2 ;;
esac
finish
