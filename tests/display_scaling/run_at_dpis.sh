#!/usr/bin/env bash
# Runs a window suite once at each DPI given: in the prefix PREFIX (made on
# first use), whose HKCU\Control Panel\Desktop LogPixels is set before each
# run with the prefix's wineserver stopped, and on an X screen of its own per
# DPI, 1024 x 768 at 96 DPI and as many more pixels as the DPI gives. The
# suite learns the DPI it should see from ZADE_EXPECTED_DPI.
# Usage: run_at_dpis.sh SUITE.exe PREFIX WINE-RUN DPI...  (wine-dpi beside WINE-RUN sets the value)
set -uo pipefail
exe=$1 prefix=$(realpath -m "$2") wine_run=$3
shift 3
export WINEPREFIX=$prefix ZADE_NEEDS_DISPLAY=1

xvfb_pid='' display_file=''
stop_display() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    WINEPREFIX=$prefix wineserver -w 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "$display_file" ] && rm -f "$display_file"
    xvfb_pid='' display_file=''
}
trap stop_display EXIT

# An X screen of width x height; Xvfb picks a free number and writes it once it serves.
start_display() {
    mkdir -p "$(dirname "$prefix")"
    display_file=$(mktemp "$prefix.display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 600); do
        [ -s "$display_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$display_file" ] || { echo "run_at_dpis: Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$(tr -d '[:space:]' <"$display_file")
}

status=0
for dpi in "$@"; do
    echo "=== $dpi DPI"
    start_display $((1024 * dpi / 96)) $((768 * dpi / 96)) || { status=1; continue; }
    # Makes the prefix on first use, with Wine's fonts and unmanaged windows.
    [ -f "$prefix/user.reg" ] || "$wine_run" "$exe" --gtest_list_tests >/dev/null 2>&1
    if "$(dirname "$wine_run")/wine-dpi" "$dpi"; then
        ZADE_EXPECTED_DPI=$dpi "$wine_run" "$exe" --gtest_color=no || status=1
    else
        echo "run_at_dpis: LogPixels $dpi could not be set" >&2
        status=1
    fi
    stop_display
done
exit $status
