#!/bin/bash
# The runtime unit suite on Node for Windows under Wine, at each Windows Node
# pinned in toolchains/node-win-VERSION: the oldest the manifest admits and
# the line of current editor builds.
# Usage: test-windows-node.sh VERSION...
#
# The stand-in backend becomes a real quillvane.exe
# (extension/test/fixtures/windows/quillvane.cpp): Windows starts a script
# only through a shell, which the extension never uses. What Wine 8 needs:
# - a prefix that says Windows 10: node.exe does not start on its default,
#   Windows 7;
# - node.exe's standard output a file, not a Unix pipe, on which it crashes at
#   the first write: each test file writes to its own log, printed after;
# - one wineserver for the whole run (installer/test/wine/session.sh), as
#   starting one per process is slow.
# Node 16's runner reports each file as one test, so every file runs on its
# own, as in test-runtime-node.sh, and prints the counts of its tests.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows-node
versions=("$@")
[ ${#versions[@]} -gt 0 ] || { sed -n '2,4p' "$0"; exit 2; }

homes=()
for version in "${versions[@]}"; do
    homes+=("$("$root/scripts/install-node.sh" "win-$version")") || exit 1
done
npm --prefix "$root/extension" run build:test || exit 1
mkdir -p "$build"
x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -Werror -static \
    -o "$build/quillvane.exe" "$root/extension/test/fixtures/windows/quillvane.cpp" || exit 1

. "$root/installer/test/wine/session.sh" "$build/prefix"
if ! grep -q '^"ProductName"="Microsoft Windows 10"' "$WINEPREFIX/system.reg"; then
    "$WINE" winecfg -v win10 </dev/null >/dev/null 2>&1
fi
QUILLVANE_STANDIN_EXE=$(winpath "$build/quillvane.exe")
export QUILLVANE_STANDIN_EXE

cd "$root/extension"
status=0
for i in "${!versions[@]}"; do
    node=$(winpath "${homes[$i]}/bin/node.exe")
    logs=$build/logs/${versions[$i]}
    rm -rf "$logs"
    mkdir -p "$logs"
    for f in out-test/test/*.test.js; do
        echo "# file $f on Windows Node ${versions[$i]}"
        log=$logs/$(basename "$f" .js).log
        "$WINE" "$node" "$f" </dev/null >"$log" 2>&1
        code=$?
        # Rarely, under Wine, node.exe ends at once without a byte of output:
        # it never reached the script (a failing test or a throw at load
        # always prints). That start, and only that, is tried once more.
        if [ "$code" -ne 0 ] && [ ! -s "$log" ]; then
            echo "# node.exe ended with $code before writing anything; running $f once more"
            "$WINE" "$node" "$f" </dev/null >"$log" 2>&1
            code=$?
        fi
        [ "$code" -eq 0 ] || status=1
        tr -d '\r' <"$log"
    done
done
exit "$status"
