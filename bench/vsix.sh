#!/bin/bash
# Prints the VSIX size against its 40 KB goal and how long the package build takes.
# Usage: bench/vsix.sh [RUNS]   (default 3 runs; the median is printed)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-3}
vsix=dist/quillvane-ai-1.4.0.vsix

# Median wall time in milliseconds of a command run $runs times, output discarded.
median_ms() {
    local times=() start end
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

full=$(median_ms npm --prefix extension run package)
pack=$(median_ms node extension/scripts/pack-vsix.mjs "$vsix")
size=$(stat -c %s "$vsix")

goal=$([ "$size" -le 40960 ] && echo met || echo missed)
awk -v s="$size" -v g="$goal" 'BEGIN { printf "vsix size: %d bytes (%.1f KiB; goal at most 40 KiB: %s)\n", s, s / 1024, g }'
echo "package build (typecheck + bundle + pack), median of $runs: $full ms"
echo "pack step alone, median of $runs: $pack ms"
