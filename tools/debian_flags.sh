#!/bin/sh
# Prints, quoted for eval, the cmake arguments that give a build the flags
# Debian builds a package with (dpkg-buildflags, every hardening feature
# on): eval "cmake ... $(sh tools/debian_flags.sh)". CMake reads no
# CPPFLAGS, so the preprocessor's (_FORTIFY_SOURCE) go with the compiler's,
# as debhelper passes them.
set -e
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
printf "'-DCMAKE_CXX_FLAGS=%s' '-DCMAKE_EXE_LINKER_FLAGS=%s'\n" "$cxxflags" "$ldflags"
