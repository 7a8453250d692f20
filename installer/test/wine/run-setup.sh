#!/bin/bash
# Runs a setup program under Wine the way the end-to-end tests do, with a
# chosen environment, and prints its exit status and the boxes it showed
# (caption, text, icon flags, whether the package file existed meanwhile).
#   run-setup.sh PREFIX_DIR TOOLS_DIR SETUP_EXE FOLDER [--real-box] [NAME=VALUE ...]
# TOOLS_DIR is the test build's folder (build/installer-test/test), holding
# run_setup.exe and the recording user32.dll, which goes into the prefix
# (prefix.sh); --real-box shows Wine's own box instead. FOLDER (host path)
# receives the program's copy. Values are Windows texts, e.g.
# PATH='Z:\opt\vscode\bin' TEMP='C:\t'.
# PATH, LOCALAPPDATA, ProgramFiles, ProgramFiles(x86), TEMP and TMP start
# out unset. The prefix is created if needed; a wineserver is started for
# the run and left to exit on its own.
set -eu
[ $# -ge 4 ] || { sed -n '2,13p' "$0"; exit 2; }
here=$(dirname "$0")
"$here/prefix.sh" "$1" "$2/user32.dll"
export WINEPREFIX
WINEPREFIX=$(realpath -m "$1")
. "$here/env.sh"
tools=$2 setup=$3 folder=$4
shift 4
mkdir -p "$folder"
"$WINE" "$(winpath "$tools/run_setup.exe")" "$(winpath "$setup")" "$(winpath "$folder")" "$@" \
    </dev/null 2>&1 | tr -d '\r'
