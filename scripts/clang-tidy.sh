#!/bin/bash
# Runs clang-tidy (.clang-tidy) on the setup program's sources, or with
# --tests on its tests too, through the MinGW build's compile commands.
# Fails on any finding.
set -eu
cd "$(dirname "$0")/.."
tidy=clang-tidy-19
build=build/installer-tidy
dirs=(installer/src)
[ "${1:-}" = --tests ] && dirs+=(installer/test)

# Configuring is enough: the compile commands and the generated headers are
# written then. The package is only read when building, so any existing file
# stands in for it.
cmake -S installer -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/installer/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DEMBEDDED_VSIX="$PWD/extension/icon.png" -DBUILD_TESTING=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# clang cannot take GCC's link-time optimisation flags for this target; the
# target itself selects the MinGW headers.
sed -i -E 's/ -f(no-)?(fat-)?lto(-objects|=[a-z0-9]+)?//g' "$build/compile_commands.json"

# Its progress lines and the count of warnings it hid in system headers go.
git ls-files --cached --others --exclude-standard -- "${dirs[@]/%//*.cpp}" |
    xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet --extra-arg=--target=x86_64-w64-mingw32 2>&1 |
    { grep -vE '^([0-9]+ warnings? generated\.|\[[0-9]+/[0-9]+\] Processing file )' || true; }
exit "${PIPESTATUS[1]}"
