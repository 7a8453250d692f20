# Sourced: the Wine settings every run of the tests uses. Needs WINEPREFIX.
# Headless (no DISPLAY: the prefix uses the null display driver), quiet, and
# without the .NET and HTML engines Wine would otherwise offer to install.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
WINE=/usr/lib/wine/wine64

# The Windows spelling of a host path: Wine maps Z: to the host's root.
winpath() {
    local p
    p=$(realpath -m "$1")
    printf 'Z:%s' "${p//\//\\}"
}
