#!/usr/bin/env bash
# Runs the WoW64 suite in a 64-bit prefix (made on first use): a 32-bit
# program there is sent from system32 to syswow64, as on 64-bit Windows. Puts
# a file and a folder into the prefix's 64-bit system32 alone, writes what the
# disk holds under system32 and syswow64, and runs the suite.
set -euo pipefail
exe=$1 prefix=$2 work=$3 wine_run=$4

source "$(dirname "$0")/prefix64.sh"
make_prefix64 "$exe" "$prefix" "$wine_run"
windows=$prefix/drive_c/windows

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
