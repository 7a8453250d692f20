#!/bin/bash
# Adds up the suites' counts and prints the closing line; fails when any suite did.
set -u
results=${RESULTS_DIR:-build/test-results}
passed=0 failed=0 bad=0
for f in "$results"/*.count; do
    [ -e "$f" ] || continue
    read -r name p x status < "$f"
    printf '  %-15s %5d passed, %d failed\n' "$name" "$p" "$x"
    passed=$((passed + p)); failed=$((failed + x))
    [ "$status" -ne 0 ] && bad=1
done
echo "$passed passed, $failed failed"
[ "$bad" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
