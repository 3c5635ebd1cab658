#!/usr/bin/env bash
# Runs the WoW64 suite in a 64-bit prefix (made on first use): a 32-bit
# program there is sent from system32 to syswow64, as on 64-bit Windows. Puts
# a file and a folder into the prefix's 64-bit system32 alone, writes what the
# disk holds under system32 and syswow64, and runs the suite.
set -euo pipefail
exe=$1 prefix=$2 work=$3 wine_run=$4

# Debian keeps the 64-bit loader out of PATH.
if ! command -v wine64 >/dev/null 2>&1 && [ ! -x /usr/lib/wine/wine64 ]; then
    echo "wow64_tests: the 64-bit Wine (Debian's wine64) is missing; scripts/setup installs it" >&2
    exit 1
fi
export WINEPREFIX=$prefix ZADE_WINEARCH=win64
"$wine_run" "$exe" --gtest_list_tests >/dev/null # makes the prefix on first use
windows=$prefix/drive_c/windows
if [ ! -d "$windows/syswow64" ]; then
    echo "wow64_tests: $prefix is not a 64-bit prefix (no syswow64); remove it to have it made anew" >&2
    exit 1
fi

mkdir -p "$work" "$windows/system32/zade-wow64-folder"
printf 'in the 64-bit system folder alone' > "$windows/system32/zade-wow64-marker.txt"
printf 'inner' > "$windows/system32/zade-wow64-folder/inner.txt"
# Type, size and path below the folder, links followed as Wine shows them.
for folder in system32 syswow64; do
    (cd "$windows/$folder" && find -L . -mindepth 1 -printf '%y %s %P\n') > "$work/$folder.txt"
done

export ZADE_SYSTEM32_LIST="z:$(printf '%s' "$work/system32.txt" | tr '/' '\\')"
export ZADE_SYSWOW64_LIST="z:$(printf '%s' "$work/syswow64.txt" | tr '/' '\\')"
"$wine_run" "$exe" --gtest_color=no
