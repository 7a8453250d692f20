#!/bin/sh
# ctest's emulator: runs one test program under Wine.
#   run-test.sh WINE PROGRAM [ARGS...]
# When the session's Wine services have ended, the test's program starts them
# again, and they live on holding its standard streams: a pipe of ctest's held
# that way keeps ctest waiting for good. So the program writes to a file,
# printed once it has ended; whatever outlives it holds only that file.
wine=$1
shift
log=$(mktemp) || exit 1
"$wine" "$@" </dev/null >"$log" 2>&1
status=$?
cat "$log"
rm -f "$log"
exit "$status"
