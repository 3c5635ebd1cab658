#!/usr/bin/env bash
# Runs the large-address suite in the 64-bit prefix (made on first use), where
# it checks that it runs under WoW64.
set -euo pipefail
exe=$1 prefix=$2 wine_run=$3

source "$(dirname "$0")/prefix64.sh"
make_prefix64 "$exe" "$prefix" "$wine_run"
export ZADE_EXPECT_WOW64=1
"$wine_run" "$exe" --gtest_color=no
