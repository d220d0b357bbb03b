#!/bin/sh
# The tests' own wine prefix.
#
#   sh wine_prefix.sh make <prefix> <wine64> <wineserver>
#
# makes it once (wine's first start makes it, the slow part), with its
# automatic update switched off: under the tests' fake clock wine would
# take it for out of date at every start and update it again; then starts
# its wine server for good, so that no test starts wine just as the server
# of one before is going away.
#
#   sh wine_prefix.sh stop <prefix> <wine64> <wineserver>
#
# stops its wine server and every program it still runs, and waits for
# them to end, so that the tests leave nothing running.
set -e
what=$1
export WINEPREFIX="$2" WINEDEBUG=-all
loader=$3
server=$4
case "$what" in
  make)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$loader" cmd /c exit
      "$server" -w
    fi
    echo disable >"$WINEPREFIX/.update-timestamp"
    # a server a run cut short left behind would refuse a second
    "$server" -k 2>/dev/null || true
    "$server" -w
    "$server" -p </dev/null >/dev/null 2>&1  # its own output, not the test's
    ;;
  stop)
    "$server" -k 2>/dev/null || true  # none may be running any more
    "$server" -w
    ;;
esac
