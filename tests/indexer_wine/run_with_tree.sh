#!/usr/bin/env bash
# Makes a Linux tree with the names and shapes that trip an ANSI walk (scripts
# outside Windows-1252, an emoji, a best-fit letter, a ligature, a name that is
# not UTF-8, paths past 260 and 1,000 characters, a chain of 60 folders), links
# and a link loop, and where the machine lets us, a tmpfs to walk and a proc
# file system to keep out of. It gives the tree the drive m: in a prefix of its
# own (so no build ever walks the whole Linux root), writes the list of
# entries a build must find, and runs the suite.
set -euo pipefail
exe=$1 work=$2 wine_run=$3
tree="$work/tree of Zäde"  # a space and a letter outside ASCII in the root itself

unmount_all() {
    # Innermost first; lazily, since Wine may still hold a folder open. The
    # table writes a space in a mount point as \040.
    local point
    awk '{ print $2 }' /proc/self/mounts 2>/dev/null | while IFS= read -r point; do
        point=$(printf '%b' "$point")
        case $point in "$tree"/*) printf '%s\n' "$point" ;; esac
    done | sort -r | while IFS= read -r point; do umount -l "$point" 2>/dev/null || true; done
}
unmount_all
rm -rf --one-file-system "$tree"
mkdir -p "$tree/My Files" "$tree/sub/deep" "$tree/.config" "$tree/empty"
printf '12345' > "$tree/My Files/Read Me.txt"
printf 'x' > "$tree/sub/deep/file"
printf '' > "$tree/.hidden"
printf 'abc' > "$tree/$(printf '\xc3\x84iti')"
truncate -s 5G "$tree/big.bin"
ln -s .. "$tree/sub/up"             # a loop back to the tree
ln -s "$tree" "$tree/sub/deep/root" # another, by its full path
ln -s "../My Files/Read Me.txt" "$tree/sub/file link"

# Names an ANSI listing spells with '?' or a best-fit letter.
mkdir -p "$tree/写真" "$tree/Документы/глубже" "$tree/Έγγραφα" "$tree/📷 photos" \
         "$tree/Łódź" "$tree/ﬁles" "$tree/$(printf 'caf\xe9')" "$tree/a  b   c" "$tree/twins/音楽" \
         "$tree/twins/漫画"
printf 'jpg' > "$tree/写真/a.jpg"
printf 'r' > "$tree/Документы/отчёт.txt"
printf 'x' > "$tree/Документы/глубже/x"
printf 'f' > "$tree/Έγγραφα/f"
printf 'p' > "$tree/📷 photos/p.png"
printf 'l' > "$tree/Łódź/l"
printf 'q' > "$tree/ﬁles/q"
printf 'i' > "$tree/$(printf 'caf\xe9')/inner"
printf 's' > "$tree/a  b   c/  two  spaces.txt"
printf 'm' > "$tree/twins/音楽/same.txt"
printf 'nn' > "$tree/twins/漫画/same.txt"
ln -s "写真" "$tree/link to photos"
ln -s "loop b" "$tree/loop a"
ln -s "loop a" "$tree/loop b"

# Past 260 and past 1,000 characters, and a chain of 60 folders.
long=$tree/long
for i in $(seq 1 30); do long=$long/$(printf 'folder number %02d with a long name' "$i"); done
mkdir -p "$long"
printf 'deep' > "$long/bottom.txt"
chain=$tree/chain
for i in $(seq 1 60); do chain=$chain/c$i; done
mkdir -p "$chain"
printf 'c' > "$chain/leaf"

# Mounted file systems, where this machine lets us mount.
mounts=0
mkdir -p "$tree/mnt" "$tree/procfs"
if mount -t tmpfs -o size=1m zade-test "$tree/mnt" 2>/dev/null; then
    mkdir -p "$tree/mnt/m/inner"
    printf 'o' > "$tree/mnt/onmount"
    printf 'i' > "$tree/mnt/m/inner/file"
    if mount -t proc zade-test-proc "$tree/procfs" 2>/dev/null; then
        mounts=1
    else
        umount -l "$tree/mnt"
    fi
fi
trap unmount_all EXIT

# Every entry a build must list: all but what lies inside the proc mount, and
# the links that lead nowhere, which Wine's listing leaves out.
find "$tree" -mindepth 1 \( -path "$tree/procfs" -prune -printf '%Y\n' \) -o -printf '%Y\n' |
    grep -c '^[^LN?]' > "$work/entries"

export WINEPREFIX=$work/prefix
if [ ! -d "$WINEPREFIX/dosdevices" ]; then
    "$wine_run" "$exe" --gtest_list_tests >/dev/null   # makes the prefix on first use
    wineserver -w
fi
if [ "$(readlink "$WINEPREFIX/dosdevices/m:" || true)" != "$tree" ]; then
    wineserver -k 2>/dev/null || true                  # drives are read when Wine starts
    ln -sfn "$tree" "$WINEPREFIX/dosdevices/m:"
fi
export ZADE_TREE_DOS="z:$(printf '%s' "$tree" | tr '/' '\\')"
export ZADE_TREE_DRIVE=m
export ZADE_TREE_ENTRIES=$(cat "$work/entries")
export ZADE_TREE_MOUNTS=$mounts
"$wine_run" "$exe" --gtest_color=no
