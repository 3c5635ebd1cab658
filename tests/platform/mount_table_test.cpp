#include "platform/mount_table.h"

#include <gtest/gtest.h>

namespace {

TEST(MountTable, ParsesMountInfoLines) {
    struct Case {
        const char* Line;
        bool Parsed;
        uint32_t Major, Minor;
        const char* Type;
        const char* MountPoint = "";
        const char* Source = "";
    };
    const Case cases[] = {
        {"22 28 0:21 / /proc rw,relatime - proc proc rw", true, 0, 21, "proc", "/proc", "proc"},
        {"28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard", true, 254, 0, "ext4", "/",
         "/dev/vda"},
        {"40 30 0:45 / /mnt/my\\040share rw shared:7 master:2 - cifs //srv/x rw", true, 0, 45,
         "cifs", "/mnt/my share", "//srv/x"},
        {"41 30 0:46 / /media/cd ro - iso9660 /dev/sr0 ro", true, 0, 46, "iso9660", "/media/cd",
         "/dev/sr0"},
        {"42 30 0:47 / /a\\011b\\134c\\012\\04 rw - tmpfs t rw", true, 0, 47, "tmpfs",
         "/a\tb\\c\n\\04", "t"},
        // ntfs-3g over an image file: the file, its spaces escaped, is the source.
        {"46 28 0:41 / /tmp/m rw - fuse /tmp/my\\040disk.img rw,allow_other", true, 0, 41, "fuse",
         "/tmp/m", "/tmp/my disk.img"},
        {"47 28 0:42 / /mnt/e rw - fuseblk /dev/loop3 rw", true, 0, 42, "fuseblk", "/mnt/e",
         "/dev/loop3"},
        {"48 28 0:43 / /mnt/f rw - ntfs3", true, 0, 43, "ntfs3", "/mnt/f", ""},
        {"", false, 0, 0, ""},
        {"22 28 0:21 / /proc rw,relatime proc proc rw", false, 0, 0, ""},
        {"22 28 021 / /proc rw - proc proc rw", false, 0, 0, ""},
        {"22 28 x:1 / /proc rw - proc proc rw", false, 0, 0, ""},
        {"22 28 0:21 / /proc rw -", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        MountEntry entry{};
        ASSERT_EQ(ParseMountInfoLine(c.Line, entry), c.Parsed);
        if (!c.Parsed) continue;
        EXPECT_EQ(entry.Major, c.Major);
        EXPECT_EQ(entry.Minor, c.Minor);
        EXPECT_EQ(entry.Type, c.Type);
        EXPECT_EQ(entry.MountPoint, c.MountPoint);
        EXPECT_EQ(entry.Source, c.Source);
    }
}

TEST(MountTable, TellsTheTypesThatMayHoldNtfs) {
    for (const char* type : {"fuseblk", "fuse", "ntfs", "ntfs3"}) {
        EXPECT_TRUE(IsNtfsMount(MountEntry{0, 0, "/m", type, "/dev/x"})) << type;
    }
    for (const char* type : {"ext4", "vfat", "fuse.sshfs", "tmpfs", "NTFS", ""}) {
        EXPECT_FALSE(IsNtfsMount(MountEntry{0, 0, "/m", type, "/dev/x"})) << type;
    }
}

TEST(MountTable, PrunesNetworkOpticalAndPseudoFileSystems) {
    for (const char* type : {"proc", "sysfs", "devtmpfs", "cgroup", "cgroup2", "nfs", "nfs4",
                             "cifs", "fuse.sshfs", "iso9660", "udf", "devpts", "autofs"}) {
        EXPECT_TRUE(IsPrunedFileSystemType(type)) << type;
    }
    for (const char* type : {"ext4", "xfs", "btrfs", "vfat", "ntfs", "fuseblk", "overlay", "tmpfs",
                             "zfs", "", "PROC"}) {
        EXPECT_FALSE(IsPrunedFileSystemType(type)) << type;
    }
}

}  // namespace
