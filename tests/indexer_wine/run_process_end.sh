#!/usr/bin/env bash
# Processes that end during a build under Wine: quitting (asking the build to
# stop) keeps the earlier index byte for byte, or leaves none where there was
# none, and exits 0; dropping it (the process ends with the worker still
# writing) leaves the earlier index or one whole new one, never a part, and
# what it leaves behind goes with the next build; a killed build's file is
# gone after the next build; two processes building in one folder while files
# change leave one whole, well-formed index.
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

# A whole index of the tree: 2,400 lines, each well formed and ended by CR LF,
# every entry once.
whole_index() {
    local file=$out/index.txt
    [ "$(wc -l < "$file")" = 2400 ] && [ "$(grep -c $'\r$' "$file")" = 2400 ] &&
        [ -z "$(tail -c 1 "$file" | tr -d '\n')" ] &&
        ! tr -d '\r' < "$file" | LC_ALL=C grep -qv '^[0-9a-f]\{8\} z:\\[^ ]*$' &&
        [ -z "$(tr -d '\r' < "$file" | sort | uniq -d)" ]
}
# Each quit or drop gets this long to end; one that has not (a hang in the
# program or in the host) is ended, and counted by how it ended, so that the
# rest of the suite still runs and says what happened.
patience=300
# How a process ended, a signal named as one.
ending() {
    if [ "$1" = 124 ]; then
        echo "no end within $patience s (ended by the suite)"
    elif [ "$1" -gt 128 ] && signal=$(kill -l $(($1 - 128)) 2>/dev/null); then
        echo "exit status $1 (SIG$signal)"
    else
        echo "exit status $1"
    fi
}

crashes=0 midway=0 rounds=0 dropped_badly=0
for mode in quit drop; do
    for round in $(seq 1 5); do
        printf '%s\r\n' "$old" > "$out/index.txt"
        code=0
        result=$(timeout -k 10 $patience "$wine_run" "$probe" "$mode" "$(dos "$tree")" "$index" 300 2>&1) ||
            code=$?
        if [ $code != 0 ] && [ $mode = quit ]; then
            crashes=$((crashes + 1))
            echo "quit $round ended badly, $(ending $code): $result"
        elif [ $code != 0 ]; then
            # A dropped build is judged by the index it leaves, not by how the
            # host ends the process. Under Wine a process that exits while its
            # threads run has them call pthread_exit wherever they are; once in
            # a few thousand drops two of them deadlock in the host (the C
            # library's exit waiting for the loader lock, one ended thread
            # holding that lock while it waits for a malloc arena lock that the
            # other holds), and the server kills the process after its timeout
            # (status 137). Windows runs no code in ended threads.
            dropped_badly=$((dropped_badly + 1))
            echo "drop $round: $(ending $code), judged by its index: $result"
        fi
        rounds=$((rounds + 1))
        case $result in *midway*) midway=$((midway + 1)) ;; esac
        # A dropped build may still finish as its process ends: whole, never a part.
        if [ "$(cat "$out/index.txt")" != "$(printf '%s\r' "$old")" ] &&
            { [ $mode = quit ] || ! whole_index; }; then
            fail "$mode $round changed the index"
        fi
        if [ $mode = quit ] && [ "$(temporaries)" != 0 ]; then fail "quit $round left its file"; fi
    done
done
echo "quit and drop: $rounds tries, $crashes quits ended badly, $dropped_badly drops not ending with 0, $midway during the build"
[ $crashes = 0 ] || fail "a quit did not exit 0"
[ $midway = $rounds ] || fail "not every quit landed during a build"

# What the dropped builds left, the next build removes.
left=$(temporaries)
"$wine_run" "$probe" build "$(dos "$tree")" "$index" >/dev/null || fail "the build after the drops"
[ "$(temporaries)" = 0 ] || fail "the dropped builds' files outlived the next build"
whole_index || fail "the build after the drops left no whole index"
echo "dropped builds: $left files left, gone after the next build"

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
