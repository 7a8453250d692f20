#!/bin/bash
# Adds up the suites' counts and prints the closing line; fails when any suite did.
set -u
results=${RESULTS_DIR:-build/test-results}
passed=0 failed=0 bad=0
for f in "$results"/*.count; do
    [ -e "$f" ] || continue
    read -r name p x status seconds < "$f"
    printf '  %-15s %5d passed, %d failed  %5d s\n' "$name" "$p" "$x" "$seconds"
    passed=$((passed + p)); failed=$((failed + x))
    [ "$status" -ne 0 ] && bad=1
done
# What each failed test said, up to its stack (the spec reporter) or its
# error line (TAP), so that the end of a CI log tells why and not only what.
for f in "$results"/*.count; do
    [ -e "$f" ] || continue
    read -r name _ x _ < "$f"
    [ "$x" -gt 0 ] || continue
    sed -E 's/\x1b\[[0-9;]*m//g' "$results/$name.log" | awk -v suite="$name" '
        /^not ok / { sub(/^not ok [0-9]+ - /, ""); print suite ": " $0; tap = 1; next }
        tap && /^  error: / { print "  " substr($0, 1, 200); tap = 0 }
        /^✖ failing tests:/ { section = 1; next }
        !section { next }
        /^✖ / { sub(/^✖ /, ""); print suite ": " $0; lines = 0; inside = 1; next }
        /^ +at / || /^test at / || /^===/ { inside = 0 }
        inside && NF && lines < 8 { print "  " substr($0, 1, 200); lines++ }'
done
echo "$passed passed, $failed failed"
[ "$bad" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
