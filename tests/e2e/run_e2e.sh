#!/usr/bin/env bash
# The real KavrayZade.exe under Wine, in a folder and a Wine prefix of its own
# whose drives are the prefix's c: and a small test tree as d: (no z:).
# First start without index.txt: progress window, then the maximised search
# window, a search for "holiday" and its summary; then the index's lines of
# the tree; then a second start that finds the index and shows no progress.
# The cases that need a build still running use the same program built with a
# folder that is not listed until the build is asked to stop ("held").
# Usage: run_e2e.sh KavrayZade.exe KavrayZadeHeld.exe e2e_driver.exe
set -euo pipefail
exe=$1
held_exe=$2
driver=$3
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zade-e2e.XXXXXX")
export WINEPREFIX="$tmp/prefix"
export ZADE_NEEDS_DISPLAY=1
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# The prefix, with windows that need no window manager.
"$wine_run" cmd /c exit >/dev/null 2>&1 || true

mkdir -p "$tmp/tree/docs" "$tmp/tree/music" "$tmp/work"
head -c 1500 /dev/zero >"$tmp/tree/docs/Holiday 1.JPG"
head -c 10 /dev/zero >"$tmp/tree/docs/notes.txt"
head -c 300 /dev/zero >"$tmp/tree/music/song.mp3"
head -c 5 /dev/zero >"$tmp/tree/readme.txt"
rm -f "$WINEPREFIX/dosdevices/z:"
ln -sfn "$tmp/tree" "$WINEPREFIX/dosdevices/d:"

status=0
cd "$tmp/work"
"$wine_run" "$exe" &
program=$!
"$wine_run" "$driver" first holiday "Found 1 results. Database contains total " \
    'd:\docs\holiday 1.jpg' | tr -d '\r' | tee "$tmp/first.log" || status=1
if timeout 180 tail --pid=$program -f /dev/null; then
    echo "ok Escape ends the program"
else
    echo "FAIL the program did not end on Escape"; status=1; kill $program 2>/dev/null || true
fi

[ -f index.txt ] || { echo "FAIL no index.txt"; exit 1; }
lines=$(tr -d '\r' <index.txt | wc -l)
if grep -q "Database contains total $lines files\.$" "$tmp/first.log"; then
    echo "ok the summary counts the $lines lines of the index"
else
    echo "FAIL the summary does not count the $lines lines of the index"; status=1
fi
expected=$(printf '%s\n' '00000000 d:\docs' '00000000 d:\music' '00000005 d:\readme.txt' \
    '000005dc d:\docs\Holiday?1.JPG' '0000000a d:\docs\notes.txt' '0000012c d:\music\song.mp3' | sort)
got=$(tr -d '\r' <index.txt | grep '^........ d:' | sort)
if [ "$got" = "$expected" ]; then
    echo "ok the index holds the lines of the tree"
else
    echo "FAIL the index's d: lines differ:"; diff <(echo "$expected") <(echo "$got") || true; status=1
fi
if tr -d '\r' <index.txt | grep -qv '^[0-9a-f]\{8\} [cd]:\\'; then
    echo "FAIL the index holds lines of other drives"; status=1
fi

before=$(md5sum index.txt)
"$wine_run" "$exe" &
program=$!
"$wine_run" "$driver" later | tr -d '\r' | tee "$tmp/later.log" || status=1
timeout 180 tail --pid=$program -f /dev/null || { echo "FAIL the second start did not end"; status=1; }
[ "$(md5sum index.txt)" = "$before" ] && echo "ok a later start leaves the index as it was" ||
    { echo "FAIL a later start changed the index"; status=1; }

grep -q '^FAIL' "$tmp/first.log" "$tmp/later.log" && status=1

# A tree whose build stays running until the program asks it to stop, as e:
# from now on.
for f in $(seq 0 19); do
    mkdir -p "$tmp/big/folder $f/sub"
    for i in 0 1 2 3 4; do : >"$tmp/big/folder $f/file $i.txt"; done
done
mkdir -p "$tmp/big/held/inner"
: >"$tmp/big/held/inner/never listed.txt"
wineserver -k 2>/dev/null || true  # drives are read when Wine starts
ln -sfn "$tmp/big" "$WINEPREFIX/dosdevices/e:"
leftovers() { find . -maxdepth 1 -name 'index.txt.*.tmp' | wc -l; }

# Quitting during a build, again and again: no crash, the earlier index kept
# byte for byte, no file left behind.
quit_round() {  # $1: what the round is
    "$wine_run" "$held_exe" &
    local program=$! result
    "$wine_run" "$driver" quit | tr -d '\r' >"$tmp/quit.log" || true
    if timeout 180 tail --pid=$program -f /dev/null; then
        wait $program && result=0 || result=$?
    else
        kill $program 2>/dev/null || true
        result=hung
    fi
    [ "$result" = 0 ] || crashes=$((crashes + 1))
    grep -q '^midway' "$tmp/quit.log" && midway=$((midway + 1))
    grep '^FAIL' "$tmp/quit.log" && status=1
    [ "$(leftovers)" = 0 ] || { echo "FAIL $1 left its file"; status=1; }
}
crashes=0 midway=0 tries=10
for _ in $(seq $tries); do
    quit_round "a quit with an index"
    [ "$(md5sum index.txt)" = "$before" ] || { echo "FAIL a quit changed the index"; status=1; }
done
rm -f index.txt
for _ in 1 2 3; do
    quit_round "a quit of a first build"
    [ ! -e index.txt ] || { echo "FAIL a first build that did not finish left an index"; status=1; }
done
tries=$((tries + 3))
echo "quits during a build: $tries tries, $crashes crashes, $midway during the build"
[ $crashes = 0 ] && echo "ok no quit crashed" || { echo "FAIL a quit crashed"; status=1; }
[ $midway = $tries ] && echo "ok every quit landed during a build" ||
    { echo "FAIL not every quit landed during a build"; status=1; }

# A first start left during its build: the search lists what was written so far.
"$wine_run" "$held_exe" &
program=$!
"$wine_run" "$driver" first-search | tr -d '\r' | tee "$tmp/first-search.log" || status=1
timeout 180 tail --pid=$program -f /dev/null || { echo "FAIL it did not end"; status=1; }
grep -q '^FAIL' "$tmp/first-search.log" && status=1
# Its build stopped as the program ended: no index, and no file of its own left.
[ "$(leftovers)" = 0 ] && echo "ok it left no file of its own" || { echo "FAIL it left its file"; status=1; }
[ ! -e index.txt ] && echo "ok it stopped its build: no index" ||
    { echo "FAIL a first build that was stopped left an index"; status=1; }
exit $status
