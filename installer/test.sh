#!/bin/bash
# The setup program's test suite: builds the program and its tests with the
# MinGW toolchain and runs them under Wine, headless.
# Run from the repository root after `make` (it embeds dist/'s package).
set -eu
cd "$(dirname "$0")/.."
build=build/installer-test
vsix=$PWD/dist/quillvane-ai-1.4.0.vsix

# A launcher that never ends is ended after 15 seconds here, not 5 minutes.
cmake -S installer -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/installer/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DEMBEDDED_VSIX="$vsix" -DBUILD_TESTING=ON \
    -DQUILLVANE_LAUNCH_LIMIT_SECONDS=15 >/dev/null
cmake --build "$build" -j2

# One wineserver for all tests, stopped whatever ctest's outcome.
. installer/test/wine/session.sh "$build/wine-prefix" "$build/test/user32.dll"

cd "$build"
# A test that hangs fails after 5 minutes (the longest takes under one) and
# the others still run.
ctest -j1 --output-on-failure --timeout 300
