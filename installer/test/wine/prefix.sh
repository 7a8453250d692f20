#!/bin/bash
# Creates (once) and configures the Wine prefix for the setup program's tests.
#   prefix.sh PREFIX_DIR
# - null display driver: real message boxes work without a display;
# - user32=native,builtin for programs named QuillVaneSetup.exe, so that a
#   user32.dll placed beside such a program (the test recorder) is loaded
#   instead of Wine's; without one there, Wine's own is used.
# Creating the prefix ends its Wine session, so call this before starting a
# persistent wineserver; on a prefix already set up it does nothing. Every
# Wine call has its standard streams detached: a wineserver started by
# it would otherwise hold them open and keep a caller such as ctest waiting.
set -eu
export WINEPREFIX
WINEPREFIX=$(realpath -m "$1")
. "$(dirname "$0")/env.sh"

configured() {
    grep -q 'AppDefaults\\\\QuillVaneSetup.exe\\\\DllOverrides' "$WINEPREFIX/user.reg" 2>/dev/null &&
        grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg"
}
configured && exit 0

mkdir -p "$WINEPREFIX"
"$WINE" wineboot -i </dev/null >/dev/null 2>&1
reg="$WINEPREFIX/quillvane-tests.reg"
cat > "$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"

[HKEY_CURRENT_USER\Software\Wine\AppDefaults\QuillVaneSetup.exe\DllOverrides]
"user32"="native,builtin"
REG
"$WINE" regedit /S "$(winpath "$reg")" </dev/null >/dev/null 2>&1
# Wine picks the display driver when the session's desktop starts, which the
# first boot has done already: end this session, saving the registry, so
# that the next one starts with the settings above.
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1
configured
