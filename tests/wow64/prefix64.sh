# Sourced by the runners of the suites that run in a 64-bit prefix, where a
# 32-bit program runs under WoW64 as on 64-bit Windows.
# make_prefix64 <suite exe> <prefix> <scripts/wine-run>: makes the prefix on
# first use and exports WINEPREFIX and ZADE_WINEARCH for the suite.
make_prefix64() {
    local exe=$1 prefix=$2 wine_run=$3 suite
    suite=$(basename "$exe" .exe)
    # Debian keeps the 64-bit loader out of PATH.
    if ! command -v wine64 >/dev/null 2>&1 && [ ! -x /usr/lib/wine/wine64 ]; then
        echo "$suite: the 64-bit Wine (Debian's wine64) is missing; scripts/setup installs it" >&2
        return 1
    fi
    export WINEPREFIX=$prefix ZADE_WINEARCH=win64
    "$wine_run" "$exe" --gtest_list_tests >/dev/null # makes the prefix on first use
    if [ ! -d "$prefix/drive_c/windows/syswow64" ]; then
        echo "$suite: $prefix is not a 64-bit prefix (no syswow64); remove it to have it made anew" >&2
        return 1
    fi
}
