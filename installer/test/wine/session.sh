# Sourced: one Wine session for a series of runs in a prefix.
#   . session.sh PREFIX_DIR [RECORDER_DLL]
# Exports WINEPREFIX and env.sh's settings, makes the prefix ready (with the
# recording user32.dll, see prefix.sh), starts a persistent wineserver and
# the session's background services now, and stops the wineserver when the
# sourcing shell exits. Every Wine call has its
# streams detached: whatever inherits a caller's pipes (ctest's) keeps it
# waiting.
export WINEPREFIX
WINEPREFIX=$(realpath -m "$1")
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
"$(dirname "${BASH_SOURCE[0]}")/prefix.sh" "$WINEPREFIX" "${2:-}"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
"$WINE" wineboot </dev/null >/dev/null 2>&1
