#!/bin/bash
# Figures for the setup program (run from the repository root after `make`
# and installer/test.sh, whose build it reuses):
# - exe size minus package size: what the program itself costs;
# - wall time under Wine of a full setup run whose launcher exits at once
#   (an install run, then a listing run that names the package), against a
#   tiny program that only starts the same launcher once, and against one
#   that starts it twice as the setup does, as ratios of the medians over
#   RUNS runs each (default 31), taken alternately.
# Both are started the same way (wine64 from the host), so Wine's own start
# cost is in both.
set -eu
cd "$(dirname "$0")/.."
runs=${RUNS:-31}
build=build/installer-test
vsix=dist/quillvane-ai-1.4.0.vsix
work=$PWD/build/bench-installer

cmake --build "$build" --target QuillVaneSetup fake_launcher user32_recorder >/dev/null
exe_size=$(stat -c %s "$build/QuillVaneSetup.exe")
vsix_size=$(stat -c %s "$vsix")
echo "exe size:     $exe_size bytes"
echo "package size: $vsix_size bytes"
echo "exe size minus package size: $((exe_size - vsix_size)) bytes ($(( (exe_size - vsix_size + 1023) / 1024 )) KiB)"

rm -rf "$work"
mkdir -p "$work/bin" "$work/setup" "$work/temp"
cp "$build/test/fake_launcher.exe" "$work/bin/Code.exe"
cp "$build/QuillVaneSetup.exe" "$work/setup/"
# A GUI program like the setup: a console launcher started from one gets a
# console of its own, which is a large part of the time under Wine.
x86_64-w64-mingw32-g++-posix -std=c++20 -Os -municode -mwindows -static -s -o "$work/spawn-only.exe" bench/installer-spawn-only.cpp

. installer/test/wine/session.sh "$build/wine-prefix" "$build/test/user32.dll"

# The setup finds Code.exe through PATH (Wine appends WINEPATH), the listing
# names the package, and the success box goes to the recorder, which
# answers at once.
export WINEPATH FAKE_LAUNCHER_LISTING QUILLVANE_BOX_LOG
WINEPATH=$(winpath "$work/bin")
FAKE_LAUNCHER_LISTING="wrenfold.quillvane-ai@1.4.0"
QUILLVANE_BOX_LOG=$(winpath "$work/boxes.txt")
launcher=$(winpath "$work/bin/Code.exe")
seconds() { local s e; s=$(date +%s.%N); "$@" </dev/null >/dev/null 2>&1; e=$(date +%s.%N); awk "BEGIN { print $e - $s }"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: > "$work/setup.times"
: > "$work/spawn.times"
: > "$work/spawn2.times"
for _ in $(seq "$runs"); do
    seconds "$WINE" "$(winpath "$work/setup/QuillVaneSetup.exe")" >> "$work/setup.times"
    seconds "$WINE" "$(winpath "$work/spawn-only.exe")" "$launcher" >> "$work/spawn.times"
    seconds "$WINE" "$(winpath "$work/spawn-only.exe")" "$launcher" list >> "$work/spawn2.times"
done
# Every setup run must have ended in the success box, or the figures measure
# another path.
boxes=$(grep -c '^type 64$' "$work/boxes.txt" || true)
[ "$boxes" = "$runs" ] || { echo "expected $runs success boxes, got $boxes" >&2; exit 1; }
setup=$(median < "$work/setup.times")
spawn=$(median < "$work/spawn.times")
spawn2=$(median < "$work/spawn2.times")
echo "setup run (install + listing), median of $runs: $setup s"
echo "spawn-only run, one launcher start, median:   $spawn s"
echo "spawn-only run, two launcher starts, median:  $spawn2 s"
echo "wall-time ratio of medians, setup / one start:  $(awk "BEGIN { printf \"%.3f\", $setup / $spawn }")"
echo "wall-time ratio of medians, setup / two starts: $(awk "BEGIN { printf \"%.3f\", $setup / $spawn2 }")"
