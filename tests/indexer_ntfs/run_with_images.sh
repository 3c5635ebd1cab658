#!/usr/bin/env bash
# Makes the NTFS images the suite builds (the hard cases, the same with one
# record spoiled, a realistic tree of 200,000 entries with a folder of 50,000
# files), mounts each read-only with ntfs-3g over its image file, runs the
# suite against the mounts and unmounts them, whatever happens. With
# "hard-cases" as IMAGES, or in ZADE_NTFS_IMAGES, the realistic tree is left
# out.
#
#   run_with_images.sh SUITE WORK SOURCE SPOIL_TOOL [all|hard-cases]
set -euo pipefail
exe=$1 work=$2 source=$3 spoil=$4 images=${ZADE_NTFS_IMAGES:-${5:-all}}
support=$source/tests/support

mounted=()
unmount_all() {
    local point
    for point in "${mounted[@]}"; do
        fusermount -u "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
    done
}
trap unmount_all EXIT

mkdir -p "$work"
start=$SECONDS
"$support/make_ntfs_image" "$work/traps.img" 64 "$support/fill_ntfs_traps"
cp --sparse=always "$work/traps.img" "$work/spoiled.img"
"$spoil" "$work/spoiled.img" nonresident  # the record of the folder that lists it
names=(traps spoiled)
if [ "$images" = all ]; then
    "$support/make_ntfs_image" "$work/tree.img" 3072 "$source/tests/indexer_ntfs/fill_tree" \
        "$source" 200000
    names+=(tree)
fi
echo "images made in $((SECONDS - start)) s"

for name in "${names[@]}"; do
    point=$work/mnt-$name
    mkdir -p "$point"
    mountpoint -q "$point" && fusermount -u "$point"
    ntfs-3g -o ro "$work/$name.img" "$point"
    mounted+=("$point")
done

export ZADE_NTFS_TRAPS=$work/mnt-traps
export ZADE_NTFS_SPOILED=$work/mnt-spoiled
if [ "$images" = all ]; then export ZADE_NTFS_TREE=$work/mnt-tree; fi
"$exe" --gtest_color=no
