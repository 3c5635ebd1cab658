#!/usr/bin/env bash
# Processes that end during a build under Wine: quitting (asking the build to
# stop) and dropping it (the process ends with the worker still writing) keep
# the earlier index byte for byte, or leave none where there was none; a killed
# build's file is gone after the next build; two processes building in one
# folder while files change leave one whole, well-formed index.
# Usage: run_process_end.sh build_probe.exe WORK wine-run (WINEPREFIX set)
set -euo pipefail
probe=$1 work=$2 wine_run=$3
tree=$work/tree out=$work/out
rm -rf "$tree" "$out"
mkdir -p "$out"
for f in $(seq 0 599); do
    mkdir -p "$tree/folder $f"
    for i in 0 1 2; do printf x > "$tree/folder $f/file $i"; done
done
dos() { printf 'z:%s' "$1" | tr '/' '\\'; }
index=$(dos "$out/index.txt")
status=0
fail() { echo "FAIL $*"; status=1; }
temporaries() { find "$out" -maxdepth 1 -name 'index.txt.*.tmp' | wc -l; }
old='0000002a c:\the?earlier?index'

crashes=0 midway=0 rounds=0
for mode in quit drop; do
    for round in $(seq 1 5); do
        printf '%s\r\n' "$old" > "$out/index.txt"
        code=0
        result=$("$wine_run" "$probe" "$mode" "$(dos "$tree")" "$index" 300 2>&1) || code=$?
        if [ $code != 0 ]; then
            crashes=$((crashes + 1))
            echo "$mode $round ended badly (exit code $code): $result"
        fi
        rounds=$((rounds + 1))
        case $result in *midway*) midway=$((midway + 1)) ;; esac
        # A dropped build may still finish as its process ends: whole, never a part.
        if [ "$(cat "$out/index.txt")" != "$(printf '%s\r' "$old")" ] &&
            { [ $mode = quit ] || [ "$(tr -d '\r' < "$out/index.txt" | wc -l)" != 2400 ]; }; then
            fail "$mode $round changed the index"
        fi
        if [ $mode = quit ] && [ "$(temporaries)" != 0 ]; then fail "quit $round left its file"; fi
    done
done
echo "quit and drop: $rounds tries, $crashes crashes, $midway during the build"
[ $crashes = 0 ] || fail "a process crashed"
[ $midway = $rounds ] || fail "not every quit landed during a build"

rm -f "$out/index.txt"
"$wine_run" "$probe" quit "$(dos "$tree")" "$index" 300 >/dev/null || fail "first build quit"
[ ! -e "$out/index.txt" ] || fail "a first build that did not finish left an index"

# Killed while its file holds lines (held there midway until killed); the
# next build removes what it left.
printf '%s\r\n' "$old" > "$out/index.txt"
"$wine_run" "$probe" hold "$(dos "$tree")" "$index" 300 >/dev/null 2>&1 &
build=$!
until [ -n "$(find "$out" -maxdepth 1 -name 'index.txt.*.tmp' -size +0)" ]; do
    kill -0 $build 2>/dev/null || { fail "the held build ended by itself"; break; }
    sleep 0.01
done
kill -9 $build 2>/dev/null || true
wait $build 2>/dev/null || true
[ "$(temporaries)" -ge 1 ] || fail "the killed build left no file to clean up"
"$wine_run" "$probe" build "$(dos "$tree")" "$index" >/dev/null || fail "the next build"
[ "$(temporaries)" = 0 ] || fail "the killed build's file outlived the next build"
echo "killed build: its file gone after the next build"

# Two builds at once while files come and go.
mkdir -p "$tree/churn"
touch "$work/churning"
( i=0; while [ -e "$work/churning" ]; do
      printf y > "$tree/churn/new $((i % 50))"; rm -f "$tree/churn/new $(((i + 25) % 50))"; i=$((i + 1))
  done ) &
changer=$!
whole=0
for round in 1 2 3; do
    "$wine_run" "$probe" build "$(dos "$tree")" "$index" >/dev/null & first=$!
    "$wine_run" "$probe" build "$(dos "$tree")" "$index" >/dev/null & second=$!
    wait $first || fail "the first of two builds"
    wait $second || fail "the second of two builds"
    lines=$(tr -d '\r' < "$out/index.txt" | wc -l)
    broken=$(tr -d '\r' < "$out/index.txt" | LC_ALL=C grep -cv '^[0-9a-f]\{8\} z:\\[^ ]*$' || true)
    repeated=$(tr -d '\r' < "$out/index.txt" | sort | uniq -d | wc -l)
    stable=$(tr -d '\r' < "$out/index.txt" | grep -c 'folder?[0-9]*\\file?2$' || true)
    if [ "$broken" = 0 ] && [ "$repeated" = 0 ] && [ "$stable" = 600 ] && [ "$lines" -ge 2401 ]; then
        whole=$((whole + 1))
    else
        fail "round $round: $lines lines, $broken broken, $repeated repeated, $stable of 600 stable files"
    fi
    [ "$(temporaries)" = 0 ] || fail "round $round left a file"
done
rm -f "$work/churning"
wait $changer 2>/dev/null || true
echo "two builds at once: $whole of 3 indexes whole and well formed"
exit $status
