#!/bin/bash
# Creates (once) and configures the Wine prefix for the setup program's tests.
#   prefix.sh PREFIX_DIR [RECORDER_DLL]
# - null display driver: real message boxes work without a display;
# - RECORDER_DLL, the test recorder, becomes the system folder's user32.dll,
#   and user32=native,builtin for programs named QuillVaneSetup.exe loads it
#   for them; every other program keeps Wine's own (user32=builtin), as does
#   a copy of the setup program under another name.
# Creating the prefix ends its Wine session, so call this before starting a
# persistent wineserver; on a prefix already set up it only installs the
# recorder. Every
# Wine call has its standard streams detached: a wineserver started by
# it would otherwise hold them open and keep a caller such as ctest waiting.
set -eu
export WINEPREFIX
WINEPREFIX=$(realpath -m "$1")
. "$(dirname "$0")/env.sh"

recorder=${2:-}
system32=$WINEPREFIX/drive_c/windows/system32

configured() {
    grep -q 'AppDefaults\\\\QuillVaneSetup.exe\\\\DllOverrides' "$WINEPREFIX/user.reg" 2>/dev/null &&
        grep -q '"user32"="builtin"' "$WINEPREFIX/user.reg" &&
        grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg"
}
install_recorder() {
    [ -z "$recorder" ] || cmp -s "$recorder" "$system32/user32.dll" || cp "$recorder" "$system32/user32.dll"
}
if configured; then
    install_recorder
    exit 0
fi

mkdir -p "$WINEPREFIX"
"$WINE" wineboot -i </dev/null >/dev/null 2>&1
reg="$WINEPREFIX/quillvane-tests.reg"
cat > "$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"user32"="builtin"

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
install_recorder
