#!/usr/bin/env bash
# Makes two NTFS images (the hard cases; a realistic tree of 200,000 entries),
# puts each on a loop device mounted read-only with ntfs-3g, and gives them
# to a prefix of their own as e: and f:, their devices as e:: and f::. Runs
# the suite with the devices shown (the builds read the file tables) and
# again with the images mounted as files and no devices (the builds walk). Mounts, loop devices and the Wine
# server are released whatever happens.
set -euo pipefail
exe=$1 work=$2 wine_run=$3 source=$4
support=$source/tests/support
export WINEPREFIX=$work/prefix

fail() { echo "ntfs_wine: $*" >&2; exit 1; }
PATH=$PATH:/usr/sbin:/sbin
command -v losetup >/dev/null || fail "missing: losetup (Debian package mount)"
[ -e /dev/loop-control ] || ls /dev/loop[0-9]* >/dev/null 2>&1 ||
    fail "missing: loop devices (no /dev/loop-control nor /dev/loop*; load the loop module or run where the container may use them)"

points=() devices=()
release() {
    wineserver -k 2>/dev/null || true
    local item
    for item in "${points[@]}"; do
        fusermount -u "$item" 2>/dev/null || umount -l "$item" 2>/dev/null || true
    done
    for item in "${devices[@]}"; do losetup -d "$item" 2>/dev/null || true; done
}
trap release EXIT

mkdir -p "$work"
"$support/make_ntfs_image" "$work/traps.img" 64 "$support/fill_ntfs_traps"
"$support/make_ntfs_image" "$work/tree.img" 3072 "$source/tests/indexer_ntfs/fill_tree" \
    "$source" 200000

if [ ! -d "$WINEPREFIX/dosdevices" ]; then
    "$wine_run" "$exe" --gtest_list_tests >/dev/null   # makes the prefix on first use
    wineserver -w
fi
wineserver -k 2>/dev/null || true   # drives are read when Wine starts

for pair in e:traps f:tree; do
    letter=${pair%%:*} name=${pair#*:}
    device=$(losetup -f --show "$work/$name.img") ||
        fail "missing: a free loop device for $work/$name.img (losetup -f failed)"
    devices+=("$device")
    point=$work/mnt-$name
    mkdir -p "$point"
    ntfs-3g -o ro "$device" "$point" || fail "ntfs-3g could not mount $device"
    points+=("$point")
    ln -sfn "$point" "$WINEPREFIX/dosdevices/$letter:"
    ln -sfn "$device" "$WINEPREFIX/dosdevices/$letter::"
done

cd "$work"
rm -f table-e.txt table-f.txt
ZADE_NTFS_DEVICES=shown "$wine_run" "$exe" --gtest_color=no

# Without the devices: Wine finds a drive's device in the mount table too,
# so the images are mounted as files, which it does not take for devices.
wineserver -k 2>/dev/null || true
rm -f "$WINEPREFIX/dosdevices/e::" "$WINEPREFIX/dosdevices/f::"
for name in traps tree; do
    fusermount -u "$work/mnt-$name"
    ntfs-3g -o ro "$work/$name.img" "$work/mnt-$name" || fail "ntfs-3g could not mount $name.img"
done
ZADE_NTFS_DEVICES=hidden "$wine_run" "$exe" --gtest_color=no
