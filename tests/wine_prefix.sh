#!/bin/sh
# The tests' own wine prefix, made once (wine's first start makes it, the
# slow part). Its automatic update is switched off: under the tests' fake
# clock wine would take it for out of date at every start and update it
# again. Then the wine server is stopped, so that the tests start their own.
set -e
export WINEPREFIX="$1" WINEDEBUG=-all
loader=$2
server=$3
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$loader" cmd /c exit
  "$server" -w
fi
echo disable >"$WINEPREFIX/.update-timestamp"
