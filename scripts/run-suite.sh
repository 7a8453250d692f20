#!/bin/bash
# Runs one test suite, keeps its log, and records "passed failed", its exit
# status and its time in seconds for the summary.
# Usage: run-suite.sh NAME COMMAND [ARGS...]
set -u
name=$1; shift
results=${RESULTS_DIR:-build/test-results}
mkdir -p "$results"
log="$results/$name.log"
echo "=== suite $name: $*"
start=$(date +%s)
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

# Counts come from the runner's own closing lines: node's test runner (TAP or
# spec reporter) and ctest.
passed=0 failed=0
while read -r p f; do passed=$((passed + p)); failed=$((failed + f)); done < <(
    sed -E 's/\x1b\[[0-9;]*m//g' "$log" | awk '
        /^(# |ℹ )pass [0-9]+$/ { p += $3; seen = 1 }
        /^(# |ℹ )fail [0-9]+$/ { f += $3; seen = 1 }
        /tests passed, [0-9]+ tests? failed out of [0-9]+/ {
            n = $(NF); x = $4; p += n - x; f += x; seen = 1 }
        END { if (seen) print p + 0, f + 0 }')
# A runner that failed without reporting a failed test (a crash, a build error)
# still counts as one failure.
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
seconds=$(($(date +%s) - start))
echo "$name $passed $failed $status $seconds" > "$results/$name.count"
echo "=== suite $name: $passed passed, $failed failed (exit $status) in $seconds s"
exit "$status"
