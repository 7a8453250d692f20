#!/bin/bash
# The setup program's test suite: builds the program and its tests with the
# MinGW toolchain and runs them under Wine, headless.
# Run from the repository root after `make` (it embeds dist/'s package).
set -eu
cd "$(dirname "$0")/.."
build=build/installer-test
vsix=$PWD/dist/quillvane-ai-1.4.0.vsix

cmake -S installer -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/installer/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DEMBEDDED_VSIX="$vsix" -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j2

export WINEPREFIX=$PWD/$build/wine-prefix
. installer/test/wine/env.sh
installer/test/wine/prefix.sh "$WINEPREFIX"
# A persistent wineserver for all tests, and the session's background
# services started now, all with their streams detached: whatever inherits
# ctest's pipes keeps it waiting. Stopped whatever ctest's outcome.
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
"$WINE" wineboot </dev/null >/dev/null 2>&1

cd "$build"
ctest -j1 --output-on-failure
